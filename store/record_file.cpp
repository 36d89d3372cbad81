#include "store/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/io_error.h"

namespace merko {
namespace {

constexpr int kShortRead = 100;
constexpr int kShortWrite = 101;
constexpr int kNotOpen = 103;

bool Fail(int code) {
  SetIoError(code);
  return false;
}

}  // namespace

int IoCodeFromErrno(int error, bool writing) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM: return 5;
    case ENOSPC:
    case EFBIG: return kShortWrite;
    case EROFS: return 150;
    case EIO: return writing ? 160 : 161;
    default: return 162;
  }
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordFile::Assign(std::string name) { name_ = std::move(name); }

std::string RecordFile::ResolvedPath() const {
  DIR* dir = opendir(".");
  if (dir == nullptr) return name_;
  std::string found = name_;
  bool exact = false;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name_.c_str()) != 0) continue;
    // Prefer the entry spelt exactly as asked, then the first of the others.
    if (name_ == entry->d_name) {
      found = entry->d_name;
      exact = true;
      break;
    }
    if (found == name_) found = entry->d_name;
  }
  closedir(dir);
  (void)exact;
  return found;
}

void RecordFile::Open() {
  if (fd_ >= 0) Close();
  int fd = ::open(ResolvedPath().c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    Fail(IoCodeFromErrno(errno, false));
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    Fail(5);
    return;
  }
  fd_ = fd;
  position_ = 0;
}

void RecordFile::Create() {
  if (fd_ >= 0) Close();
  int fd = ::open(ResolvedPath().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail(IoCodeFromErrno(errno, true));
    return;
  }
  fd_ = fd;
  position_ = 0;
}

void RecordFile::Read(std::span<std::uint8_t> record) {
  if (fd_ < 0) {
    Fail(kNotOpen);
    return;
  }
  std::size_t want = std::min(record.size(), recordSize_);
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = ::pread(fd_, record.data() + got, want - got, position_ + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(IoCodeFromErrno(errno, false));
      return;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < want) {
    Fail(kShortRead);
    return;
  }
  position_ += static_cast<std::int64_t>(recordSize_);
}

void RecordFile::Write(std::span<const std::uint8_t> record) {
  if (fd_ < 0) {
    Fail(kNotOpen);
    return;
  }
  std::size_t want = std::min(record.size(), recordSize_);
  std::size_t done = 0;
  while (done < want) {
    ssize_t n =
        ::pwrite(fd_, record.data() + done, want - done, position_ + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(IoCodeFromErrno(errno, true));
      return;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done < want) {
    Fail(kShortWrite);
    return;
  }
  position_ += static_cast<std::int64_t>(recordSize_);
}

void RecordFile::Seek(std::int64_t record) {
  if (fd_ < 0) {
    Fail(kNotOpen);
    return;
  }
  position_ = record * static_cast<std::int64_t>(recordSize_);
}

std::int64_t RecordFile::Position() {
  if (fd_ < 0) {
    Fail(kNotOpen);
    return 0;
  }
  return position_ / static_cast<std::int64_t>(recordSize_);
}

std::int64_t RecordFile::Count() {
  if (fd_ < 0) {
    Fail(kNotOpen);
    return 0;
  }
  struct stat info {};
  if (fstat(fd_, &info) != 0) {
    Fail(IoCodeFromErrno(errno, false));
    return 0;
  }
  return info.st_size / static_cast<std::int64_t>(recordSize_);
}

bool RecordFile::AtEnd() {
  if (fd_ < 0) {
    Fail(kNotOpen);
    return false;
  }
  struct stat info {};
  if (fstat(fd_, &info) != 0) {
    Fail(IoCodeFromErrno(errno, false));
    return false;
  }
  return position_ >= info.st_size;
}

void RecordFile::Flush() {
  if (fd_ < 0) {
    Fail(kNotOpen);
    return;
  }
  if (::fsync(fd_) != 0) Fail(IoCodeFromErrno(errno, true));
}

void RecordFile::Truncate(std::int64_t records) {
  if (fd_ < 0) {
    Fail(kNotOpen);
    return;
  }
  if (::ftruncate(fd_, records * static_cast<off_t>(recordSize_)) != 0) {
    Fail(IoCodeFromErrno(errno, true));
  }
}

void RecordFile::Close() {
  if (fd_ < 0) {
    Fail(kNotOpen);
    return;
  }
  int result = ::close(fd_);
  fd_ = -1;
  if (result != 0 && errno != EINTR) Fail(IoCodeFromErrno(errno, true));
}

void RecordFile::Erase() {
  if (::unlink(ResolvedPath().c_str()) != 0) Fail(IoCodeFromErrno(errno, true));
}

void RecordFile::Rename(const std::string& newName) {
  RecordFile target(recordSize_);
  target.Assign(newName);
  if (::rename(ResolvedPath().c_str(), target.ResolvedPath().c_str()) != 0) {
    Fail(IoCodeFromErrno(errno, true));
    return;
  }
  name_ = newName;
}

}  // namespace merko
