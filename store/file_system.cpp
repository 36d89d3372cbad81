/*
 * Passes each file operation to the operating system and leaves errno as the call set it. Only
 * Length, ReadLink and SyncDirectory add steps of their own, to fit several calls or a fixed
 * buffer into the one answer of -1 or success.
 */
#include "store/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

namespace merko {
namespace {

class PosixFileSystem final : public FileSystem {
 public:
  int Open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
  // Takes its offset from the caller and leaves the descriptor's own untouched. It may return
  // fewer bytes than asked, which RecordFile::ReadRecords makes up for by looping.
  ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) override {
    return ::pread(fd, data, size, offset);
  }
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override {
    return ::pwrite(fd, data, size, offset);
  }
  int Length(int fd, off_t& length) override {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return -1;
    length = info.st_size;
    return 0;
  }
  int Status(int fd, struct stat& info) override { return ::fstat(fd, &info); }
  int PathStatus(const char* path, struct stat& info, bool followLinks) override {
    return followLinks ? ::stat(path, &info) : ::lstat(path, &info);
  }
  int FileSystemStatus(int fd, struct statfs& info) override { return ::fstatfs(fd, &info); }
  int PathFileSystemStatus(const char* path, struct statfs& info) override {
    return ::statfs(path, &info);
  }
  int ReadLink(const char* path, std::string& target) override {
    std::array<char, 4096> buffer;
    ssize_t n = ::readlink(path, buffer.data(), buffer.size());
    if (n < 0) return -1;
    // readlink cuts a long target without saying so, so a full buffer may be incomplete and is
    // refused; 4095 bytes still pass.
    if (static_cast<std::size_t>(n) == buffer.size()) {
      errno = ENAMETOOLONG;
      return -1;
    }
    // The length is given because readlink writes no terminating zero.
    target.assign(buffer.data(), static_cast<std::size_t>(n));
    return 0;
  }
  // Waits unless the operation carries LOCK_NB; a signal can end the wait with EINTR, which
  // RecordFile::Lock repeats.
  int Lock(int fd, int operation) override { return ::flock(fd, operation); }
  int ChangeOwner(int fd, uid_t owner, gid_t group) override { return ::fchown(fd, owner, group); }
  int ChangeMode(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int Sync(int fd) override { return ::fsync(fd); }
  int Truncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
  int Close(int fd) override { return ::close(fd); }
  int Unlink(const char* path) override { return ::unlink(path); }
  int Rename(const char* from, const char* to) override { return std::rename(from, to); }
  int SyncDirectory(const char* path) override {
    // DirectoryPart gives "" for a name without a slash, which open would reject, hence ".".
    int fd = ::open(*path == '\0' ? "." : path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int result = ::fsync(fd);
    // Saved before the close, which may overwrite it.
    int error = errno;
    ::close(fd);
    // Some file systems cannot sync a directory at all; their renames are as durable as they get.
    if (result != 0 && error == EINVAL) return 0;
    errno = error;
    return result;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  // Built at the first call and shared by all callers; it holds no state.
  static PosixFileSystem system;
  return system;
}

}  // namespace merko
