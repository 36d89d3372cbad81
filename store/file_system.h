#pragma once
// The operating-system calls beneath a record file. The program uses the system's own; tests put
// one in its place that fails on purpose at a chosen call, to prove that no failure can cost a
// stored task. Every call answers as its POSIX counterpart: -1 with errno set on failure.

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

#include <cstddef>
#include <string>

namespace merko {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) = 0;
  virtual ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) = 0;
  // The file's length in bytes.
  virtual int Length(int fd, off_t& length) = 0;
  // What the open file is (fstat).
  virtual int Status(int fd, struct stat& info) = 0;
  // What the path names: the file a symbolic link leads to when `followLinks` (stat), else the
  // entry itself (lstat).
  virtual int PathStatus(const char* path, struct stat& info, bool followLinks) = 0;
  // What file system the open file lies on (fstatfs).
  virtual int FileSystemStatus(int fd, struct statfs& info) = 0;
  // What file system the path lies on, the file a symbolic link leads to (statfs).
  virtual int PathFileSystemStatus(const char* path, struct statfs& info) = 0;
  // The text of a symbolic link (readlink).
  virtual int ReadLink(const char* path, std::string& target) = 0;
  // An advisory lock on the whole file, shared among instances with every other process
  // (flock); waits while another holds it.
  virtual int Lock(int fd, int operation) = 0;
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group) = 0;
  virtual int ChangeMode(int fd, mode_t mode) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Truncate(int fd, off_t length) = 0;
  virtual int Close(int fd) = 0;
  virtual int Unlink(const char* path) = 0;
  // Replaces a file of the new name in one step.
  virtual int Rename(const char* from, const char* to) = 0;
  // Makes the entries of a directory (a rename) durable; "" is the current directory.
  virtual int SyncDirectory(const char* path) = 0;
};

// The operating system's calls, unchanged.
[[nodiscard]] FileSystem& SystemFileSystem();

}  // namespace merko
