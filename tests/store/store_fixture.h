#pragma once
// Shared by the task store's tests: a fresh current directory per test, a console on the scripted
// terminal, distinct sample records, the task file's bytes on disk, a layer of system calls that
// fails on purpose, and runs in a child process for everything that may end the program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/io_error.h"
#include "numeric/real6.h"
#include "store/file_system.h"
#include "store/record_file.h"
#include "store/task_file.h"
#include "store/task_record.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace merko::testing {

// A system of `n` variables whose every element, inside the system and outside it, differs from
// those of the other seeds.
inline Matrix SampleMatrix(int seed, int n = 3) {
  Matrix m{};
  for (int i = 0; i < kMatrixRows; ++i) {
    for (int j = 0; j < kMatrixColumns; ++j) {
      bool inside = i >= 1 && i <= n && j >= 1 && j <= n + 1;
      m[i][j] = ToReal6((inside ? 1 : -1) * (seed * 1000.0L + i * 11 + j + 0.25L));
    }
  }
  return m;
}

inline TaskRecord SampleRecord(int seed, int n = 3) {
  return MakeTaskRecord(static_cast<std::int16_t>(n), "Aufgabe " + std::to_string(seed),
                        SampleMatrix(seed, n));
}

inline std::string RecordString(const TaskRecord& record) {
  TaskRecordBytes bytes = Encode(record);
  return {bytes.begin(), bytes.end()};
}

// The whole records of a task file's bytes, decoded; a partial record at the end is left out.
inline std::vector<TaskRecord> RecordsOf(const std::string& bytes) {
  std::vector<TaskRecord> records;
  for (std::size_t at = 0; at + kTaskRecordSize <= bytes.size(); at += kTaskRecordSize) {
    TaskRecordBytes raw{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kTaskRecordSize, raw.begin());
    records.push_back(Decode(raw));
  }
  return records;
}

// Records `first` to `last`, the seeds being their numbers.
inline std::string Records(int first, int last) {
  std::string bytes;
  for (int seed = first; seed <= last; ++seed) bytes += RecordString(SampleRecord(seed));
  return bytes;
}

// Records 1 to `count`.
inline std::string SampleFile(int count) { return Records(1, count); }

// A whole record of zero bytes, as a file system that shows an unwritten append as zeros leaves
// one after a power cut.
inline std::string ZeroRecords(int count = 1) {
  return std::string(static_cast<std::size_t>(count) * kTaskRecordSize, '\0');
}

inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's bytes, or nothing when there is no regular file of that exact name.
inline std::optional<std::string> ReadFile(const std::string& name) {
  if (!std::filesystem::is_regular_file(name)) return std::nullopt;
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file's name leads to the file as it is now, and the handle remembers it as the one whose
// numbers the user knows, as after a list of it: a delete then takes the record it names. Nothing
// is remembered when the file cannot be opened; no code stays pending.
inline void SeeFile(RecordFile& file) {
  file.OpenForReading();
  if (TakeIoResult() == 0) {
    file.Remember();
    (void)TakeIoResult();
    file.Close();
  }
  (void)TakeIoResult();
}

// A console on the scripted terminal in a fresh directory, with the handle of the task file as
// the start-up step leaves it.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : console(terminal) { taskFile.Assign("MERKO.Dat"); }
  void SetUp() override {
    (void)TakeIoResult();
    console.SetWindow(2, 4, 79, 24);
  }
  void TearDown() override {
    EXPECT_EQ(PendingIoError(), 0) << "no code may stay pending";
    EXPECT_FALSE(taskFile.IsOpen()) << "the task file is open only while a command runs";
    (void)TakeIoResult();
  }
  // Fills the work area with '#', so that every cell a command blanks shows.
  void FillWorkArea() {
    console.SetWindow(2, 4, 79, 24);
    for (int row = 1; row <= 21; ++row) {
      console.MoveCursor(1, row);
      console.Put(std::string(row == 21 ? 77 : 78, '#'));
    }
    console.SetWindow(2, 4, 79, 24);
  }
  // The task file as it is now is the one this instance has listed.
  void SeeTaskFile() { SeeFile(taskFile); }
  [[nodiscard]] const ScreenModel& Screen() const { return console.Model(); }
  [[nodiscard]] std::string Row(int row, int from = 1, int to = 80) const {
    return RowText(Screen(), row, from, to);
  }
  // The work area's rows 4 to 24 as text.
  [[nodiscard]] std::vector<std::string> WorkArea() const {
    std::vector<std::string> rows;
    for (int row = 4; row <= 24; ++row) rows.push_back(Row(row, 2, 79));
    return rows;
  }
  // The texts shown by ShowMessage during the run, read while each message waits.
  void RecordMessages() {
    terminal.OnWait = [this](const ScreenModel& screen, int) {
      messages.push_back(RowText(screen, 25, 1, 79));
    };
  }

  TempDir directory;
  ScriptedTerminal terminal;
  Console console;
  RecordFile taskFile{kTaskRecordSize};
  std::vector<std::string> messages;
};

// The line of the status line as a centred text stands there: right-aligned in a field of
// (length div 2) + 40, blanks up to column 79.
inline std::string StatusText(std::string_view utf8Text, std::size_t cp437Length) {
  std::string line(cp437Length / 2 + 40 - cp437Length, ' ');
  line += utf8Text;
  line += std::string(79 - (cp437Length / 2 + 40), ' ');
  return line;
}

// The status line while the message of a torn tail stands.
inline std::string TornTailMessage() {
  const std::string text = "Unvollständige Aufgabe am Dateiende übergangen !";
  return StatusText(text, text.size() - 2);
}

// What a child process left behind: its exit status (-1 after a signal), the signal that ended
// it (0 when it exited) and its standard output.
struct ChildResult {
  int Status = -1;
  int Signal = 0;
  std::string Output;
};

// Runs `body` in a process of its own, beside this one; it ends with status 0 when `body`
// returns.
inline pid_t Spawn(const std::function<void()>& body) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  return pid;
}

// Waits for the process; its exit status, or -1 after a signal.
inline int Reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `body` in a child process whose standard output is captured; a `body` that returns ends
// the child with status 0. For everything that may end the program with the I/O error stop.
inline ChildResult RunInChild(const std::function<void()>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  pid_t pid = Spawn([&] {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDOUT_FILENO);
    body();
    std::fflush(stdout);
  });
  close(pipeEnds[1]);
  ChildResult result;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    result.Output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

// In a child: gives up the rights of the superuser, under which permission bits would not stop a
// write. Returns false when that is not possible.
inline bool BecomeUnprivileged() {
  if (geteuid() != 0) return true;
  return setgid(65534) == 0 && setuid(65534) == 0;
}

// The operating system's calls, with a fault made on purpose at a chosen call (counted from 1
// over all calls), and a look at the disk before every call.
class FaultyFileSystem final : public FileSystem {
 public:
  enum class Call {
    Open,
    ReadAt,
    WriteAt,
    Length,
    Status,
    PathStatus,
    ReadLink,
    Lock,
    ChangeOwner,
    ChangeMode,
    Sync,
    Truncate,
    Close,
    Unlink,
    Rename,
    SyncDir,
    FileSystemStatus,
    PathFileSystemStatus
  };

  // Call number `at` fails with `error`; the calls after it work again.
  void FailAt(int at, int error) {
    failAt_ = at;
    error_ = error;
  }
  // The disk is full from call `at` on: a write at that call stores only half of its bytes, and
  // every write after it fails with ENOSPC.
  void FullDiskAt(int at) { fullAt_ = at; }
  // The process sends itself `signal` once, just before the first call of kind `at`.
  void SignalAt(Call at, int signal) {
    BeforeCall = [at, signal, sent = false](Call call) mutable {
      if (call != at || sent) return;
      sent = true;
      kill(getpid(), signal);
    };
  }

  // Runs before every call, while the disk is as the calls so far have left it.
  std::function<void(Call)> BeforeCall;
  // When set, statfs of a path and fstatfs of an open file report this type of file system (the
  // magic number of procfs, say) for every file.
  std::optional<long> PathFileSystemType;
  std::optional<long> OpenFileSystemType;
  std::vector<Call> Calls;

  int Open(const char* path, int flags, mode_t mode) override {
    if (Fails(Call::Open)) return -1;
    return system_.Open(path, flags, mode);
  }
  ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) override {
    if (Fails(Call::ReadAt)) return -1;
    return system_.ReadAt(fd, data, size, offset);
  }
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override {
    int number = static_cast<int>(Calls.size()) + 1;
    if (Fails(Call::WriteAt)) return -1;
    if (fullAt_ != 0 && number >= fullAt_) {
      if (number > fullAt_ || size < 2) {
        errno = ENOSPC;
        return -1;
      }
      return system_.WriteAt(fd, data, size / 2, offset);
    }
    return system_.WriteAt(fd, data, size, offset);
  }
  int Length(int fd, off_t& length) override {
    if (Fails(Call::Length)) return -1;
    return system_.Length(fd, length);
  }
  int Status(int fd, struct stat& info) override {
    if (Fails(Call::Status)) return -1;
    return system_.Status(fd, info);
  }
  int PathStatus(const char* path, struct stat& info, bool followLinks) override {
    if (Fails(Call::PathStatus)) return -1;
    return system_.PathStatus(path, info, followLinks);
  }
  int FileSystemStatus(int fd, struct statfs& info) override {
    if (Fails(Call::FileSystemStatus)) return -1;
    int result = system_.FileSystemStatus(fd, info);
    if (result == 0 && OpenFileSystemType) info.f_type = *OpenFileSystemType;
    return result;
  }
  int PathFileSystemStatus(const char* path, struct statfs& info) override {
    if (Fails(Call::PathFileSystemStatus)) return -1;
    int result = system_.PathFileSystemStatus(path, info);
    if (result == 0 && PathFileSystemType) info.f_type = *PathFileSystemType;
    return result;
  }
  int ReadLink(const char* path, std::string& target) override {
    if (Fails(Call::ReadLink)) return -1;
    return system_.ReadLink(path, target);
  }
  int Lock(int fd, int operation) override {
    if (Fails(Call::Lock)) return -1;
    return system_.Lock(fd, operation);
  }
  int ChangeOwner(int fd, uid_t owner, gid_t group) override {
    if (Fails(Call::ChangeOwner)) return -1;
    return system_.ChangeOwner(fd, owner, group);
  }
  int ChangeMode(int fd, mode_t mode) override {
    if (Fails(Call::ChangeMode)) return -1;
    return system_.ChangeMode(fd, mode);
  }
  int Sync(int fd) override {
    if (Fails(Call::Sync)) return -1;
    return system_.Sync(fd);
  }
  int Truncate(int fd, off_t length) override {
    if (Fails(Call::Truncate)) return -1;
    return system_.Truncate(fd, length);
  }
  int Close(int fd) override {
    // A failing close has closed the descriptor all the same, as on the operating system.
    bool fails = Fails(Call::Close);
    int result = system_.Close(fd);
    if (fails) {
      errno = error_;
      return -1;
    }
    return result;
  }
  int Unlink(const char* path) override {
    if (Fails(Call::Unlink)) return -1;
    return system_.Unlink(path);
  }
  int Rename(const char* from, const char* to) override {
    if (Fails(Call::Rename)) return -1;
    return system_.Rename(from, to);
  }
  int SyncDirectory(const char* path) override {
    if (Fails(Call::SyncDir)) return -1;
    return system_.SyncDirectory(path);
  }

 private:
  bool Fails(Call call) {
    if (BeforeCall) BeforeCall(call);
    Calls.push_back(call);
    if (static_cast<int>(Calls.size()) != failAt_) return false;
    errno = error_;
    return true;
  }

  FileSystem& system_ = SystemFileSystem();
  int failAt_ = 0;
  int error_ = EIO;
  int fullAt_ = 0;
};

}  // namespace merko::testing
