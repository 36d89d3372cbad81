#include "store/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace merko {
namespace {

class PosixFileSystem final : public FileSystem {
 public:
  int Open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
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
  int Sync(int fd) override { return ::fsync(fd); }
  int Truncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
  int Close(int fd) override { return ::close(fd); }
  int Unlink(const char* path) override { return ::unlink(path); }
  int Rename(const char* from, const char* to) override { return std::rename(from, to); }
  int SyncDirectory() override {
    int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int result = ::fsync(fd);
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
  static PosixFileSystem system;
  return system;
}

}  // namespace merko
