#include "store/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "console/io_error.h"
#include "store/kernel_file_systems.h"

namespace merko {
namespace {

// A chain of symbolic links longer than this goes round, as the system itself counts.
constexpr int kMaxLinks = 40;
// A writer whose lock came at once, yet on a file the name no longer leads to, has not waited for
// another instance: the name changes for some other reason (a program that replaces the file
// without the lock, a file system that reports a new file at every look). Past this many such
// turns the lock fails rather than go round for as long as that lasts.
constexpr int kMaxTurnsWithoutWait = 10;

void Fail(int code) { SetIoError(code); }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names of the entries in the name's directory that equal its last part without regard to
// case; none when the directory cannot be read.
std::vector<std::string> Spellings(const std::string& name) {
  std::string directory = DirectoryPart(name);
  std::string base = name.substr(directory.size());
  std::vector<std::string> spellings;
  if (DIR* dir = opendir(directory.empty() ? "." : directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (strcasecmp(entry->d_name, base.c_str()) == 0) spellings.push_back(entry->d_name);
    }
    closedir(dir);
  }
  return spellings;
}

}  // namespace

std::string DirectoryPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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
  Forget();
}

void RecordFile::Assign(std::string name) { name_ = std::move(name); }

std::string RecordFile::ResolvedPath() const {
  std::vector<std::string> spellings = Spellings(name_);
  if (spellings.empty()) return name_;
  return DirectoryPart(name_) + *std::min_element(spellings.begin(), spellings.end());
}

std::string RecordFile::LinkTarget() const {
  std::string path = ResolvedPath();
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat info {};
    if (system_->PathStatus(path.c_str(), info, false) != 0 || !S_ISLNK(info.st_mode)) break;
    std::string target;
    if (system_->ReadLink(path.c_str(), target) != 0 || target.empty()) break;
    if (target.front() == '/') {
      path = target;
    } else {
      path = DirectoryPart(path).append(target);
    }
  }
  return path;
}

void RecordFile::OpenWith(int flags, int access, bool writing) {
  if (fd_ >= 0) Close();
  std::string path = ResolvedPath();
  // Whatever is not a regular file is not even opened: opening a device or a pipe can act on it.
  // Nor is a file of the kernel's pseudo file systems, which the kernel calls regular: its bytes
  // are a setting of the running system.
  struct stat info {};
  struct statfs where {};
  bool exists = true;
  if (system_->PathStatus(path.c_str(), info, true) != 0 ||
      system_->PathFileSystemStatus(path.c_str(), where) != 0) {
    // A missing file is for the open to report, or to create.
    if (errno != ENOENT) {
      Fail(IoCodeFromErrno(errno, writing));
      return;
    }
    exists = false;
  } else if (!S_ISREG(info.st_mode) || IsKernelFileSystem(where)) {
    Fail(HardwareFailure);
    return;
  }
  // A pipe or a terminal put in its place since then must neither hold the open nor become the
  // program's terminal; the status of what was opened decides. A file that is there is opened
  // without creating, so that a file made here is known to be made here even when the one seen
  // went meanwhile.
  const int always = access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const bool mayCreate = (flags & O_CREAT) != 0;
  created_ = mayCreate && !exists;
  int fd = system_->Open(path.c_str(), (exists ? flags & ~O_CREAT : flags) | always, 0666);
  if (fd < 0 && errno == ENOENT && mayCreate && exists) {
    created_ = true;
    fd = system_->Open(path.c_str(), flags | always, 0666);
  }
  if (fd < 0) {
    created_ = false;
    Fail(IoCodeFromErrno(errno, writing));
    return;
  }
  int code = system_->Status(fd, info) != 0              ? IoCodeFromErrno(errno, false)
             : !S_ISREG(info.st_mode)                    ? HardwareFailure
             : system_->FileSystemStatus(fd, where) != 0 ? IoCodeFromErrno(errno, false)
             : IsKernelFileSystem(where)                 ? HardwareFailure
                                                         : 0;
  if (code != 0) {
    system_->Close(fd);
    Fail(code);
    return;
  }
  fd_ = fd;
  position_ = 0;
  // The lock's open of a replaced file never cuts the file it finds.
  openFlags_ = flags & ~O_TRUNC;
  openAccess_ = access;
}

void RecordFile::Open() { OpenWith(0, O_RDWR, false); }

void RecordFile::OpenForReading() {
  Open();
  int code = PendingIoError();
  // Refused for writing: access denied, or a read-only disk.
  if (code != AccessDenied && code != WriteProtected) return;
  (void)TakeIoResult();
  OpenWith(0, O_RDONLY, false);
}

void RecordFile::Create() { OpenWith(O_CREAT | O_TRUNC, O_RDWR, true); }

void RecordFile::OpenOrCreate() { OpenWith(O_CREAT, O_RDWR, true); }

void RecordFile::CreateNew(mode_t mode) {
  if (fd_ >= 0) Close();
  int fd = system_->Open(name_.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0) {
    Fail(IoCodeFromErrno(errno, true));
    return;
  }
  fd_ = fd;
  position_ = 0;
  created_ = true;
  openFlags_ = 0;
  openAccess_ = O_RDWR;
}

bool RecordFile::StillNamed() {
  struct stat opened {};
  struct stat named {};
  if (system_->Status(fd_, opened) != 0) {
    Fail(IoCodeFromErrno(errno, false));
    return true;
  }
  if (system_->PathStatus(ResolvedPath().c_str(), named, true) != 0) {
    // Gone meanwhile: opened again (or made again) by the caller.
    if (errno == ENOENT) return false;
    Fail(IoCodeFromErrno(errno, false));
    return true;
  }
  return SameFile(opened, named);
}

bool RecordFile::Lock(LockKind kind, LockWait* wait) {
  int operation = kind == LockKind::Shared ? LOCK_SH : LOCK_EX;
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return false;
  }
  int turnsWithoutWait = 0;
  for (;;) {
    // First without waiting, so that a turn tells whether another instance held the lock.
    int result = system_->Lock(fd_, operation | LOCK_NB);
    const bool waited = result != 0 && errno == EWOULDBLOCK;
    if (waited && wait == nullptr) {
      do {
        result = system_->Lock(fd_, operation);
      } while (result != 0 && errno == EINTR);
    } else if (waited) {
      // Tried again at the pace of the wait, which shows meanwhile why the command stands and
      // lets the user give up.
      do {
        if (!wait->TryAgain()) return false;
        result = system_->Lock(fd_, operation | LOCK_NB);
      } while (result != 0 && errno == EWOULDBLOCK);
      if (result == 0) wait->Granted();
    }
    if (result != 0) {
      Fail(IoCodeFromErrno(errno, false));
      return false;
    }
    // A reader goes on with the file it has: a replaced file is still whole under its lock. A
    // writer tries again for as long as the other instance keeps replacing the file: each turn
    // waits for one whole save or delete of the other.
    if (kind == LockKind::Shared || StillNamed()) return true;
    if (!waited && ++turnsWithoutWait > kMaxTurnsWithoutWait) {
      Fail(HardwareFailure);
      return false;
    }
    // The descriptor of the replaced file is given up whatever its close answers.
    system_->Close(fd_);
    fd_ = -1;
    // A file opened again is open: every failure of the open leaves its code.
    OpenWith(openFlags_, openAccess_, openAccess_ != O_RDONLY);
    if (PendingIoError() != 0) return false;
  }
}

void RecordFile::Unlock() {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return;
  }
  if (system_->Lock(fd_, LOCK_UN) != 0) Fail(IoCodeFromErrno(errno, false));
}

struct stat RecordFile::Status() {
  struct stat info {};
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return info;
  }
  if (system_->Status(fd_, info) != 0) Fail(IoCodeFromErrno(errno, false));
  return info;
}

void RecordFile::TakeOwnership(const struct stat& model) {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return;
  }
  // Only the superuser may give a file away; an owner may still give it a group of their own.
  // What the process may not give, the file keeps from the process.
  if (system_->ChangeOwner(fd_, model.st_uid, model.st_gid) != 0) {
    (void)system_->ChangeOwner(fd_, static_cast<uid_t>(-1), model.st_gid);
  }
  // After the owner: a change of owner clears the set-user and set-group bits.
  if (system_->ChangeMode(fd_, model.st_mode & 07777) != 0) Fail(IoCodeFromErrno(errno, true));
}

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

bool RecordFile::Measure(off_t& length) {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return false;
  }
  if (system_->Length(fd_, length) != 0) {
    Fail(IoCodeFromErrno(errno, false));
    return false;
  }
  return true;
}

std::int64_t RecordFile::Length() {
  off_t length = 0;
  return Measure(length) ? length : 0;
}

std::int64_t RecordFile::Count() { return Length() / static_cast<std::int64_t>(recordSize_); }

bool RecordFile::AtEnd() {
  off_t length = 0;
  return Measure(length) && position_ >= length;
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

void RecordFile::EraseEverySpelling(const std::string& keep) {
  std::string directory = DirectoryPart(name_);
  for (const std::string& spelling : Spellings(name_)) {
    std::string path = directory + spelling;
    if (path != keep) (void)system_->Unlink(path.c_str());
  }
}

void RecordFile::Discard() {
  if (fd_ >= 0) system_->Close(fd_);
  fd_ = -1;
  (void)system_->Unlink(name_.c_str());
}

void RecordFile::RenameOver(const std::string& path) {
  if (system_->Rename(name_.c_str(), path.c_str()) != 0) {
    Fail(IoCodeFromErrno(errno, true));
    return;
  }
  name_ = path;
}

void RecordFile::FlushDirectory() {
  // A file made through a symbolic link has its name in the link target's directory.
  if (system_->SyncDirectory(DirectoryPart(LinkTarget()).c_str()) != 0) {
    Fail(IoCodeFromErrno(errno, true));
  }
}

void RecordFile::Forget() {
  if (remembered_ >= 0) system_->Close(remembered_);
  remembered_ = -1;
}

void RecordFile::Remember() { RememberFileOf(*this); }

void RecordFile::RememberFileOf(const RecordFile& file) {
  if (file.fd_ < 0) {
    Forget();
    Fail(FileNotOpen);
    return;
  }
  struct stat opened {};
  struct stat held {};
  if (system_->Status(file.fd_, opened) != 0 ||
      (remembered_ >= 0 && system_->Status(remembered_, held) != 0)) {
    Forget();
    Fail(IoCodeFromErrno(errno, false));
    return;
  }
  if (remembered_ >= 0 && SameFile(held, opened)) return;
  Forget();
  // The name is opened once more, for a descriptor of its own that holds no lock; what it
  // reaches is kept only when it is the open file, so that nothing else is ever opened through it.
  std::string path = file.ResolvedPath();
  struct stat named {};
  if (system_->PathStatus(path.c_str(), named, true) != 0) {
    if (errno != ENOENT) Fail(IoCodeFromErrno(errno, false));
    return;
  }
  if (!SameFile(named, opened)) return;
  int fd = system_->Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) {
    Fail(IoCodeFromErrno(errno, false));
    return;
  }
  if (system_->Status(fd, held) != 0) {
    Fail(IoCodeFromErrno(errno, false));
    system_->Close(fd);
    return;
  }
  if (!SameFile(held, opened)) {
    system_->Close(fd);
    return;
  }
  remembered_ = fd;
}

bool RecordFile::IsRemembered() {
  if (fd_ < 0) {
    Fail(FileNotOpen);
    return false;
  }
  if (remembered_ < 0) return false;
  struct stat opened {};
  struct stat held {};
  if (system_->Status(fd_, opened) != 0 || system_->Status(remembered_, held) != 0) {
    Fail(IoCodeFromErrno(errno, false));
    return false;
  }
  // Both are open: neither identity can have passed to another file.
  return SameFile(opened, held);
}

}  // namespace merko
