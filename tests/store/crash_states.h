#pragma once
// What a power cut can leave of the task file, built from the calls of a command: a file system
// that records every call that changes the disk (beneath the record file, in the current
// directory), and the states a power cut after any of them may leave, under these rules:
// - before the command everything is on the disk;
// - for each file, the data calls (writes and truncations) since its last fsync may be lost,
//   keeping any prefix of them in call order, and the last write kept may be cut at any 512-byte
//   boundary of the file;
// - each create, rename or unlink since the directory's last fsync may be undone;
// - and, for file systems that show an unwritten append as zeros, the data calls after a kept
//   prefix may be lost while what they did to the file's length stays, for a prefix of them in
//   call order: a truncation, and the length a write gave, read as zeros.
// A write kept in part and zeros after it within one call is not among them: such a record cannot
// be told from one whose last cells are zero.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "store/file_system.h"
#include "support/pass_through_file_system.h"

namespace merko::testing {

// The directory after a power cut: each name with its file's bytes.
using DiskState = std::map<std::string, std::string>;

// One call that changed the disk.
struct DiskCall {
  enum class Kind { Create, Write, Truncate, Sync, Rename, Unlink, SyncDirectory };
  Kind What = Kind::Write;
  int File = -1;      // Create, Write, Truncate, Sync
  std::string Name;   // Create, Unlink; a rename's old name
  std::string To;     // a rename's new name
  off_t Offset = 0;   // a write's place, a truncation's length
  std::string Bytes;  // a write's bytes
};

inline constexpr off_t kSectorSize = 512;

// The system's own calls in the current directory, each call that changes the disk recorded; the
// flushes are recorded only, since the states are built from the record and not from the disk.
class RecordingFileSystem final : public PassThroughFileSystem {
 public:
  // Planted faults: every fsync of a file, or of the directory, left out (neither made nor
  // recorded), as a store that never calls it.
  bool DropSyncs = false;
  bool DropDirectorySyncs = false;

  // The directory as it is now is what is on the disk before the command.
  RecordingFileSystem() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      struct stat info {};
      if (::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
      const auto key = std::make_pair(info.st_dev, info.st_ino);
      auto known = ids_.find(key);
      int id = 0;
      if (known == ids_.end()) {
        std::ifstream in(name, std::ios::binary);
        id = NewFile(std::string(std::istreambuf_iterator<char>(in), {}));
        ids_[key] = id;
      } else {
        id = known->second;
      }
      names_[name] = id;
    }
  }

  [[nodiscard]] const std::vector<DiskCall>& Calls() const { return calls_; }
  [[nodiscard]] const std::map<std::string, int>& InitialNames() const { return names_; }
  [[nodiscard]] const std::vector<std::string>& InitialBytes() const { return initial_; }

  int Open(const char* path, int flags, mode_t mode) override {
    struct stat before {};
    const bool existed = ::stat(path, &before) == 0;
    const int fd = system_.Open(path, flags, mode);
    if (fd < 0) return fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fd;
    const auto key = std::make_pair(info.st_dev, info.st_ino);
    int id = 0;
    if (!existed && (flags & O_CREAT) != 0) {
      id = NewFile("");
      Record(DiskCall::Kind::Create, id, Base(path));
    } else if (auto known = ids_.find(key); known != ids_.end()) {
      id = known->second;
    } else {
      id = NewFile("");
    }
    ids_[key] = id;
    fds_[fd] = id;
    if (existed && (flags & O_TRUNC) != 0) {
      Record(DiskCall::Kind::Truncate, id, {}, {}, 0);
    }
    return fd;
  }
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override {
    const ssize_t n = system_.WriteAt(fd, data, size, offset);
    if (n > 0) {
      Record(DiskCall::Kind::Write, fds_.at(fd), {}, {}, offset,
             std::string(static_cast<const char*>(data), static_cast<std::size_t>(n)));
    }
    return n;
  }
  int Sync(int fd) override {
    if (!DropSyncs) Record(DiskCall::Kind::Sync, fds_.at(fd));
    return 0;
  }
  int Truncate(int fd, off_t length) override {
    const int result = system_.Truncate(fd, length);
    if (result == 0) Record(DiskCall::Kind::Truncate, fds_.at(fd), {}, {}, length);
    return result;
  }
  int Close(int fd) override {
    fds_.erase(fd);
    return system_.Close(fd);
  }
  int Unlink(const char* path) override {
    const int result = system_.Unlink(path);
    if (result == 0) Record(DiskCall::Kind::Unlink, -1, Base(path));
    return result;
  }
  int Rename(const char* from, const char* to) override {
    const int result = system_.Rename(from, to);
    if (result == 0) Record(DiskCall::Kind::Rename, -1, Base(from), Base(to));
    return result;
  }
  int SyncDirectory(const char*) override {
    if (!DropDirectorySyncs) Record(DiskCall::Kind::SyncDirectory);
    return 0;
  }

 private:
  static std::string Base(const char* path) {
    const std::string text(path);
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
  }
  void Record(DiskCall::Kind what, int file = -1, std::string name = {}, std::string to = {},
              off_t offset = 0, std::string bytes = {}) {
    DiskCall call;
    call.What = what;
    call.File = file;
    call.Name = std::move(name);
    call.To = std::move(to);
    call.Offset = offset;
    call.Bytes = std::move(bytes);
    calls_.push_back(std::move(call));
  }
  int NewFile(std::string bytes) {
    initial_.push_back(std::move(bytes));
    return static_cast<int>(initial_.size()) - 1;
  }

  std::map<std::pair<dev_t, ino_t>, int> ids_;
  std::map<int, int> fds_;
  std::map<std::string, int> names_;
  std::vector<std::string> initial_;
  std::vector<DiskCall> calls_;
};

namespace crash_detail {

inline void ApplyWrite(std::string& bytes, off_t offset, std::string_view data) {
  const auto at = static_cast<std::size_t>(offset);
  if (bytes.size() < at + data.size()) bytes.resize(at + data.size(), '\0');
  bytes.replace(at, data.size(), data);
}

inline void Apply(std::string& bytes, const DiskCall& call) {
  if (call.What == DiskCall::Kind::Write) {
    ApplyWrite(bytes, call.Offset, call.Bytes);
  } else {
    bytes.resize(static_cast<std::size_t>(call.Offset), '\0');
  }
}

// A create, rename or unlink made in the names; a rename of a name that is not there (its
// create undone) is not.
inline void ApplyEntry(std::map<std::string, int>& names, const DiskCall& entry) {
  if (entry.What == DiskCall::Kind::Create) names[entry.Name] = entry.File;
  if (entry.What == DiskCall::Kind::Unlink) names.erase(entry.Name);
  if (entry.What == DiskCall::Kind::Rename && names.count(entry.Name) != 0) {
    const int file = names[entry.Name];
    names.erase(entry.Name);
    names[entry.To] = file;
  }
}

// What a power cut may leave of a file: its bytes at its last fsync and the data calls since.
inline std::set<std::string> FileOutcomes(const std::string& durable,
                                          const std::vector<const DiskCall*>& pending) {
  std::set<std::string> outcomes;
  std::string kept = durable;
  for (std::size_t j = 0; j <= pending.size(); ++j) {
    outcomes.insert(kept);
    // The calls from j on lost, but what they did to the length kept, in call order, up to any
    // of them: a truncation, and the length a write gave, read as zeros.
    std::string zeros = kept;
    for (std::size_t lost = j; lost < pending.size(); ++lost) {
      const DiskCall& call = *pending[lost];
      const std::size_t end = static_cast<std::size_t>(call.Offset) + call.Bytes.size();
      if (call.What == DiskCall::Kind::Truncate) {
        zeros.resize(static_cast<std::size_t>(call.Offset), '\0');
      } else if (end > zeros.size()) {
        zeros.resize(end, '\0');
      }
      outcomes.insert(zeros);
    }
    if (j == pending.size()) break;
    const DiskCall& next = *pending[j];
    if (next.What == DiskCall::Kind::Write) {
      // Kept up to a sector boundary within it.
      const off_t end = next.Offset + static_cast<off_t>(next.Bytes.size());
      for (off_t cut = (next.Offset / kSectorSize + 1) * kSectorSize; cut < end;
           cut += kSectorSize) {
        std::string part = kept;
        ApplyWrite(
            part, next.Offset,
            std::string_view(next.Bytes).substr(0, static_cast<std::size_t>(cut - next.Offset)));
        outcomes.insert(part);
      }
    }
    Apply(kept, next);
  }
  return outcomes;
}

}  // namespace crash_detail

// Every state a power cut may leave after the first `upTo` calls of the record.
inline std::set<DiskState> CrashStates(const RecordingFileSystem& recorded, std::size_t upTo) {
  using Kind = DiskCall::Kind;
  const std::vector<DiskCall>& calls = recorded.Calls();
  std::vector<std::string> durable = recorded.InitialBytes();
  std::vector<std::vector<const DiskCall*>> pending(durable.size());
  std::map<std::string, int> names = recorded.InitialNames();
  std::vector<const DiskCall*> entries;  // since the directory's last fsync
  for (std::size_t i = 0; i < upTo && i < calls.size(); ++i) {
    const DiskCall& call = calls[i];
    switch (call.What) {
      case Kind::Write:
      case Kind::Truncate: pending[static_cast<std::size_t>(call.File)].push_back(&call); break;
      case Kind::Sync:
        for (const DiskCall* data : pending[static_cast<std::size_t>(call.File)]) {
          crash_detail::Apply(durable[static_cast<std::size_t>(call.File)], *data);
        }
        pending[static_cast<std::size_t>(call.File)].clear();
        break;
      case Kind::Create:
      case Kind::Rename:
      case Kind::Unlink: entries.push_back(&call); break;
      case Kind::SyncDirectory:
        for (const DiskCall* entry : entries) crash_detail::ApplyEntry(names, *entry);
        entries.clear();
        break;
    }
  }
  std::vector<std::set<std::string>> outcomes;
  for (std::size_t file = 0; file < durable.size(); ++file) {
    outcomes.push_back(crash_detail::FileOutcomes(durable[file], pending[file]));
  }
  std::set<DiskState> states;
  for (std::size_t kept = 0; kept < (std::size_t{1} << entries.size()); ++kept) {
    std::map<std::string, int> here = names;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if ((kept >> e & 1U) == 0) continue;
      crash_detail::ApplyEntry(here, *entries[e]);
    }
    // Every combination of what the files that have names keep.
    std::vector<DiskState> partial{DiskState{}};
    for (const auto& [name, file] : here) {
      std::vector<DiskState> next;
      for (const DiskState& state : partial) {
        for (const std::string& bytes : outcomes[static_cast<std::size_t>(file)]) {
          DiskState grown = state;
          grown[name] = bytes;
          next.push_back(std::move(grown));
        }
      }
      partial = std::move(next);
    }
    states.insert(partial.begin(), partial.end());
  }
  return states;
}

// Makes the current directory hold exactly the files of `state`.
inline void PutState(const DiskState& state) {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::filesystem::remove_all(entry.path());
  }
  for (const auto& [name, bytes] : state) {
    std::ofstream out(name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace merko::testing
