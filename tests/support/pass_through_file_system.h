/*
 * Hands each file operation to the object behind system_ and returns its result as it came, so a
 * subclass overrides just the operations it wants to fail, count or precede with a step of its
 * own.
 */
#pragma once
// The system's own calls, every one passed on unchanged: the base of the test file systems that
// change or record only a few of them.

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

#include <cstddef>
#include <string>

#include "store/file_system.h"

namespace merko::testing {

class PassThroughFileSystem : public FileSystem {
 public:
  // Nothing runs between the inner call and the return, here or in the methods below, so errno
  // reaches the caller as system_ left it.
  int Open(const char* path, int flags, mode_t mode) override {
    return system_.Open(path, flags, mode);
  }
  ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) override {
    return system_.ReadAt(fd, data, size, offset);
  }
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override {
    return system_.WriteAt(fd, data, size, offset);
  }
  // The caller's own variable goes on by reference and system_ fills it directly, as with info and
  // target below.
  int Length(int fd, off_t& length) override { return system_.Length(fd, length); }
  int Status(int fd, struct stat& info) override { return system_.Status(fd, info); }
  int PathStatus(const char* path, struct stat& info, bool followLinks) override {
    return system_.PathStatus(path, info, followLinks);
  }
  int FileSystemStatus(int fd, struct statfs& info) override {
    return system_.FileSystemStatus(fd, info);
  }
  int PathFileSystemStatus(const char* path, struct statfs& info) override {
    return system_.PathFileSystemStatus(path, info);
  }
  int ReadLink(const char* path, std::string& target) override {
    return system_.ReadLink(path, target);
  }
  int Lock(int fd, int operation) override { return system_.Lock(fd, operation); }
  int ChangeOwner(int fd, uid_t owner, gid_t group) override {
    return system_.ChangeOwner(fd, owner, group);
  }
  int ChangeMode(int fd, mode_t mode) override { return system_.ChangeMode(fd, mode); }
  int Sync(int fd) override { return system_.Sync(fd); }
  int Truncate(int fd, off_t length) override { return system_.Truncate(fd, length); }
  int Close(int fd) override { return system_.Close(fd); }
  int Unlink(const char* path) override { return system_.Unlink(path); }
  int Rename(const char* from, const char* to) override { return system_.Rename(from, to); }
  int SyncDirectory(const char* path) override { return system_.SyncDirectory(path); }

 protected:
  // Bound at construction and not owned, so the object must outlive this one. An operation that it
  // carries out through another of its own methods does not come back through a subclass's
  // override.
  FileSystem& system_ = SystemFileSystem();
};

}  // namespace merko::testing
