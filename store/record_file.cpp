#include "store/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/io_error.h"

namespace merko {
namespace {

void Fail(int code) { SetIoError(code); }

}  // namespace

int IoCodeFromErrno(int error, bool writing) {
  switch (error) {
    case ENOENT: return FileNotFound;
    case ENOTDIR: return PathNotFound;
    case EMFILE:
    case ENFILE: return TooManyOpenFiles;
    case EACCES:
    case EPERM: return AccessDenied;
    case ENOSPC:
    case EFBIG: return ShortWrite;
    case EROFS: return WriteProtected;
    case EIO: return writing ? DeviceWriteFault : DeviceReadFault;
    default: return HardwareFailure;
  }
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) system_->Close(fd_);
}

void RecordFile::Assign(std::string name) { name_ = std::move(name); }

std::string RecordFile::ResolvedPath() const {
  DIR* dir = opendir(".");
  if (dir == nullptr) return name_;
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name_.c_str()) != 0) continue;
    if (found.empty() || std::strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
  }
  closedir(dir);
  return found.empty() ? name_ : found;
}

void RecordFile::OpenWith(int flags, bool writing) {
  if (fd_ >= 0) Close();
  int fd = system_->Open(ResolvedPath().c_str(), flags | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail(IoCodeFromErrno(errno, writing));
    return;
  }
  fd_ = fd;
  position_ = 0;
}

void RecordFile::Open() { OpenWith(0, false); }

void RecordFile::Create() { OpenWith(O_CREAT | O_TRUNC, true); }

void RecordFile::OpenOrCreate() { OpenWith(O_CREAT, true); }

std::size_t RecordFile::ReadRecords(std::span<std::uint8_t> block) {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return 0;
  }
  std::size_t want = block.size() / recordSize_ * recordSize_;
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = system_->ReadAt(fd_, block.data() + got, want - got,
                                static_cast<off_t>(position_) + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(IoCodeFromErrno(errno, false));
      return 0;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::size_t records = got / recordSize_;
  if (records == 0) {
    Fail(ShortRead);
    return 0;
  }
  position_ += static_cast<std::int64_t>(records * recordSize_);
  return records;
}

void RecordFile::WriteRecords(std::span<const std::uint8_t> block) {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return;
  }
  std::size_t want = block.size();
  std::size_t done = 0;
  while (done < want) {
    ssize_t n = system_->WriteAt(fd_, block.data() + done, want - done,
                                 static_cast<off_t>(position_) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(IoCodeFromErrno(errno, true));
      return;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done < want) {
    Fail(ShortWrite);
    return;
  }
  position_ += static_cast<std::int64_t>(want);
}

void RecordFile::Read(std::span<std::uint8_t> record) {
  (void)ReadRecords(record.first(std::min(record.size(), recordSize_)));
}

void RecordFile::Write(std::span<const std::uint8_t> record) {
  WriteRecords(record.first(std::min(record.size(), recordSize_)));
}

void RecordFile::Seek(std::int64_t record) {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return;
  }
  position_ = record * static_cast<std::int64_t>(recordSize_);
}

std::int64_t RecordFile::Position() {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return 0;
  }
  return position_ / static_cast<std::int64_t>(recordSize_);
}

std::int64_t RecordFile::Count() {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return 0;
  }
  off_t length = 0;
  if (system_->Length(fd_, length) != 0) {
    Fail(IoCodeFromErrno(errno, false));
    return 0;
  }
  return length / static_cast<std::int64_t>(recordSize_);
}

bool RecordFile::AtEnd() {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return false;
  }
  off_t length = 0;
  if (system_->Length(fd_, length) != 0) {
    Fail(IoCodeFromErrno(errno, false));
    return false;
  }
  return position_ >= length;
}

void RecordFile::Flush() {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return;
  }
  if (system_->Sync(fd_) != 0) Fail(IoCodeFromErrno(errno, true));
}

void RecordFile::Truncate(std::int64_t records) {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return;
  }
  if (system_->Truncate(
          fd_, static_cast<off_t>(records * static_cast<std::int64_t>(recordSize_))) != 0) {
    Fail(IoCodeFromErrno(errno, true));
  }
}

void RecordFile::Close() {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return;
  }
  int result = system_->Close(fd_);
  // The descriptor is gone whatever close answers; an interrupted close has still closed it.
  fd_ = -1;
  if (result != 0 && errno != EINTR) Fail(IoCodeFromErrno(errno, true));
}

void RecordFile::Erase() {
  if (system_->Unlink(ResolvedPath().c_str()) != 0) Fail(IoCodeFromErrno(errno, true));
}

void RecordFile::Rename(const std::string& newName) {
  RecordFile target(recordSize_, *system_);
  target.Assign(newName);
  // The new name may already reach a file spelt otherwise ("merko.dat"): that file is the one
  // replaced, so that no second spelling of the name is left beside it.
  if (system_->Rename(ResolvedPath().c_str(), target.ResolvedPath().c_str()) != 0) {
    Fail(IoCodeFromErrno(errno, true));
    return;
  }
  name_ = newName;
}

void RecordFile::FlushDirectory() {
  if (system_->SyncDirectory() != 0) Fail(IoCodeFromErrno(errno, true));
}

}  // namespace merko
