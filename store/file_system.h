#pragma once
// The operating-system calls beneath a record file. The program uses the system's own; tests put
// one in its place that fails on purpose at a chosen call, to prove that no failure can cost a
// stored task. Every call answers as its POSIX counterpart: -1 with errno set on failure.

#include <sys/types.h>

#include <cstddef>

namespace merko {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) = 0;
  virtual ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) = 0;
  // The file's length in bytes.
  virtual int Length(int fd, off_t& length) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Truncate(int fd, off_t length) = 0;
  virtual int Close(int fd) = 0;
  virtual int Unlink(const char* path) = 0;
  // Replaces a file of the new name in one step.
  virtual int Rename(const char* from, const char* to) = 0;
  // Makes the current directory's entries (a rename) durable.
  virtual int SyncDirectory() = 0;
};

// The operating system's calls, unchanged.
[[nodiscard]] FileSystem& SystemFileSystem();

}  // namespace merko
