// The task store at its largest: 32,767 records (22.7 MB). The save, list, load and delete
// commands run as the menu runs them, with their answers typed by a scripted keyboard, against a
// task file of that size and against one of a single page; the file's system calls are counted
// on the way. References: `cp` of the same file for the delete, a single pread for the load.
// Then the text options of the real program, spawned as from a shell: --import of 10,000
// systems into an empty directory and into a file of 20,000 records, --list and --export of the
// 32,767 records, each beside `cp`; and the peak memory of --solve at 1,000 and 1,000,000 systems.
//
// Settings (environment): MERKO_BENCH_STORE_RUNS (timed runs of each command, 15).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/pty_process.h"
#include "console/console.h"
#include "console/terminal.h"
#include "numeric/real6.h"
#include "store/delete_task.h"
#include "store/file_system.h"
#include "store/load_task.h"
#include "store/record_file.h"
#include "store/save_task.h"
#include "store/task_file.h"
#include "store/task_import.h"
#include "store/task_record.h"
#include "store/task_text.h"

extern char** environ;

namespace merko::bench {
namespace {

constexpr std::int64_t kLargest = 32767;  // the most a 16-bit record number can reach
constexpr std::int64_t kOnePage = 18;

int Setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == 0) return fallback;
  int n = std::atoi(value);
  return n > 0 ? n : fallback;
}

// A keyboard that types a script and a screen that shows nothing; waits take no time.
class ScriptTerminal final : public Terminal {
 public:
  void Type(const std::string& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  [[nodiscard]] bool Done() const { return keys_.empty(); }
  void Present(const ScreenModel&) override {}
  Key NextKey() override {
    if (keys_.empty()) {
      std::fprintf(stderr, "store bench: a command asked for more keys than were scripted\n");
      std::exit(1);
    }
    char c = keys_.front();
    keys_.pop_front();
    if (c == '\r') return {13, 28};
    return {static_cast<std::uint8_t>(c), 0};
  }
  // No other program holds the task file here: a wait for it is never asked for keys.
  bool NextKeyWithin(int milliseconds, Key&) override {
    now_ += milliseconds;
    return false;
  }
  std::int64_t Milliseconds() override { return now_; }
  void Bell() override {}
  void Tone(int) override {}
  void Wait(int milliseconds) override { now_ += milliseconds; }

 private:
  std::deque<char> keys_;
  std::int64_t now_ = 0;
};

// The system's calls, counted.
struct CallCounts {
  std::int64_t Opens = 0, Reads = 0, Writes = 0, Syncs = 0, Other = 0;
  std::int64_t BytesRead = 0, BytesWritten = 0;
  std::int64_t LargestRead = 0, LargestWrite = 0;
  std::int64_t ReadNs = 0, WriteNs = 0, SyncNs = 0;  // time spent in those calls
};

class CountingFileSystem final : public FileSystem {
 public:
  CallCounts Counts;
  int Open(const char* path, int flags, mode_t mode) override {
    ++Counts.Opens;
    return base_.Open(path, flags, mode);
  }
  ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset) override {
    ++Counts.Reads;
    std::int64_t start = NowNs();
    ssize_t n = base_.ReadAt(fd, data, size, offset);
    Counts.ReadNs += NowNs() - start;
    if (n > 0) {
      Counts.BytesRead += n;
      Counts.LargestRead = std::max<std::int64_t>(Counts.LargestRead, n);
    }
    return n;
  }
  ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override {
    ++Counts.Writes;
    std::int64_t start = NowNs();
    ssize_t n = base_.WriteAt(fd, data, size, offset);
    Counts.WriteNs += NowNs() - start;
    if (n > 0) {
      Counts.BytesWritten += n;
      Counts.LargestWrite = std::max<std::int64_t>(Counts.LargestWrite, n);
    }
    return n;
  }
  int Length(int fd, off_t& length) override {
    ++Counts.Other;
    return base_.Length(fd, length);
  }
  int Status(int fd, struct stat& info) override {
    ++Counts.Other;
    return base_.Status(fd, info);
  }
  int PathStatus(const char* path, struct stat& info, bool followLinks) override {
    ++Counts.Other;
    return base_.PathStatus(path, info, followLinks);
  }
  int FileSystemStatus(int fd, struct statfs& info) override {
    ++Counts.Other;
    return base_.FileSystemStatus(fd, info);
  }
  int PathFileSystemStatus(const char* path, struct statfs& info) override {
    ++Counts.Other;
    return base_.PathFileSystemStatus(path, info);
  }
  int ReadLink(const char* path, std::string& target) override {
    ++Counts.Other;
    return base_.ReadLink(path, target);
  }
  int Lock(int fd, int operation) override {
    ++Counts.Other;
    return base_.Lock(fd, operation);
  }
  int ChangeOwner(int fd, uid_t owner, gid_t group) override {
    ++Counts.Other;
    return base_.ChangeOwner(fd, owner, group);
  }
  int ChangeMode(int fd, mode_t mode) override {
    ++Counts.Other;
    return base_.ChangeMode(fd, mode);
  }
  int Sync(int fd) override {
    ++Counts.Syncs;
    std::int64_t start = NowNs();
    int result = base_.Sync(fd);
    Counts.SyncNs += NowNs() - start;
    return result;
  }
  int Truncate(int fd, off_t length) override {
    ++Counts.Other;
    return base_.Truncate(fd, length);
  }
  int Close(int fd) override {
    ++Counts.Other;
    return base_.Close(fd);
  }
  int Unlink(const char* path) override {
    ++Counts.Other;
    return base_.Unlink(path);
  }
  int Rename(const char* from, const char* to) override {
    ++Counts.Other;
    return base_.Rename(from, to);
  }
  int SyncDirectory(const char* path) override {
    ++Counts.Syncs;
    std::int64_t start = NowNs();
    int result = base_.SyncDirectory(path);
    Counts.SyncNs += NowNs() - start;
    return result;
  }

 private:
  FileSystem& base_ = SystemFileSystem();
};

Matrix SampleMatrix() {
  Matrix m{};
  for (int i = 1; i <= 9; ++i) {
    for (int j = 1; j <= 10; ++j) (void)StoreReal(static_cast<Extended>(i * 10 + j) / 8, m[i][j]);
  }
  return m;
}

// Writes a task file of `records` records in the current directory, in large blocks.
bool MakeTaskFile(const char* name, std::int64_t records) {
  Matrix m = SampleMatrix();
  std::vector<std::uint8_t> block;
  FILE* out = std::fopen(name, "wb");
  if (out == nullptr) return false;
  for (std::int64_t r = 1; r <= records; ++r) {
    TaskRecordBytes bytes = Encode(MakeTaskRecord(9, "Aufgabe " + std::to_string(r), m));
    block.insert(block.end(), bytes.begin(), bytes.end());
    if (block.size() >= (1 << 20) || r == records) {
      if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) return false;
      block.clear();
    }
  }
  // On the disk before anything is timed, so that its write-back does not fall into a command.
  bool written = std::fflush(out) == 0 && fsync(fileno(out)) == 0;
  return std::fclose(out) == 0 && written;
}

std::int64_t FileRecords(const char* name) {
  struct stat s {};
  if (stat(name, &s) != 0) return -1;
  return s.st_size / static_cast<std::int64_t>(kTaskRecordSize);
}

void CutTo(const char* name, std::int64_t records) {
  if (truncate(name, records * static_cast<off_t>(kTaskRecordSize)) != 0) std::perror("truncate");
}

struct Timing {
  double MedianMs = 0;
  CallCounts Calls;  // of the last run
};

// Runs `command` with the keys typed `runs` times; `reset` (untimed) puts the file back after
// each run.
Timing TimeCommand(int runs, const std::string& keys,
                   const std::function<void(Console&, RecordFile&)>& command,
                   const std::function<void()>& reset) {
  std::vector<double> times;
  Timing timing;
  for (int r = 0; r < runs; ++r) {
    ScriptTerminal terminal;
    Console console(terminal);
    CountingFileSystem system;
    RecordFile taskFile(kTaskRecordSize, system);
    // The program's start-up step, untimed and uncounted: a delete takes a number of the file
    // the program has seen.
    PrepareTaskFile(taskFile);
    system.Counts = {};
    terminal.Type(keys);
    std::int64_t start = NowNs();
    command(console, taskFile);
    std::int64_t end = NowNs();
    if (!terminal.Done()) std::fprintf(stderr, "store bench: keys left over\n");
    times.push_back(static_cast<double>(end - start) / 1e6);
    timing.Calls = system.Counts;
    if (reset) reset();
  }
  timing.MedianMs = Percentile(times, 0.5);
  return timing;
}

// `cp` of the task file, as the shell would run it: spawned, waited for, the copy removed.
double TimeCopy(int runs, bool sync) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const char* argv[] = {"cp", kTaskFileName, "COPY.DAT", nullptr};
    std::int64_t start = NowNs();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
      return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (sync) {
      int fd = open("COPY.DAT", O_RDONLY);
      if (fd >= 0) {
        fsync(fd);
        close(fd);
      }
      int dir = open(".", O_RDONLY | O_DIRECTORY);
      if (dir >= 0) {
        fsync(dir);
        close(dir);
      }
    }
    std::int64_t end = NowNs();
    times.push_back(static_cast<double>(end - start) / 1e6);
    unlink("COPY.DAT");
  }
  return Percentile(times, 0.5);
}

// One pread of the last record, on a file already open.
double TimePread(int runs) {
  int fd = open(kTaskFileName, O_RDONLY);
  if (fd < 0) return -1;
  off_t offset = (FileRecords(kTaskFileName) - 1) * static_cast<off_t>(kTaskRecordSize);
  std::vector<double> times;
  TaskRecordBytes bytes{};
  for (int r = 0; r < runs * 20; ++r) {
    std::int64_t start = NowNs();
    ssize_t n = pread(fd, bytes.data(), bytes.size(), offset);
    std::int64_t end = NowNs();
    if (n != static_cast<ssize_t>(bytes.size())) break;
    times.push_back(static_cast<double>(end - start) / 1e6);
  }
  close(fd);
  return Percentile(times, 0.5);
}

// F3's answers: N to the edition question, then the record's number and Return.
std::string LoadKeys(std::int64_t record) {
  std::string keys = std::to_string(record);
  keys.insert(keys.begin(), 'n');
  keys.push_back('\r');
  return keys;
}

struct StoreFigures {
  Timing Save, List, Load, Delete;
  double Copy = 0, CopySync = 0, Pread = 0;
};

StoreFigures Measure(std::int64_t records, int runs) {
  StoreFigures f;
  // The save adds the last record: the file has one less before it.
  if (!MakeTaskFile(kTaskFileName, records - 1)) {
    std::perror("task file");
    std::exit(1);
  }
  Matrix m = SampleMatrix();
  f.Save = TimeCommand(
      runs, "Gemessene Aufgabe\r", [&](Console& c, RecordFile& file) { SaveTask(c, m, 9, file); },
      [&] { CutTo(kTaskFileName, records - 1); });
  // The record the save adds stays for the rest.
  (void)TimeCommand(1, "Gemessene Aufgabe\r",
                    [&](Console& c, RecordFile& file) { SaveTask(c, m, 9, file); }, {});
  if (FileRecords(kTaskFileName) != records) std::fprintf(stderr, "store bench: save failed\n");

  Matrix loaded{};
  std::int16_t count = 0;
  f.List = TimeCommand(
      runs, "n-1\r", [&](Console& c, RecordFile& file) { (void)LoadTask(c, loaded, count, file); },
      {});
  f.Load = TimeCommand(
      runs, LoadKeys(records),
      [&](Console& c, RecordFile& file) { (void)LoadTask(c, loaded, count, file); }, {});
  if (count != 9) std::fprintf(stderr, "store bench: load failed\n");
  f.Pread = TimePread(runs);
  f.Copy = TimeCopy(runs, false);
  f.CopySync = TimeCopy(runs, true);
  // Each delete removes record 1; the file is made whole again (untimed) for the next run.
  f.Delete = TimeCommand(
      runs, "1\r", [&](Console& c, RecordFile& file) { DeleteTask(c, file); },
      [&] {
        if (FileRecords(kTaskFileName) != records - 1) {
          std::fprintf(stderr, "store bench: delete failed\n");
        }
        if (!MakeTaskFile(kTaskFileName, records)) std::perror("task file");
      });
  return f;
}

// The program or `cp` spawned as a shell runs it, with its standard output into `output` (none:
// /dev/null); the time to its end and its exit status.
struct Spawned {
  double Ms = -1;
  int Status = -1;
  long PeakKb = 0;  // the largest resident set of the process
};

Spawned TimeSpawn(const std::vector<std::string>& arguments, const char* output = "/dev/null",
                  const char* directory = nullptr) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (directory != nullptr) posix_spawn_file_actions_addchdir_np(&actions, directory);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  Spawned spawned;
  std::int64_t start = NowNs();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    spawned.Ms = static_cast<double>(NowNs() - start) / 1e6;
    spawned.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    spawned.PeakKb = usage.ru_maxrss;
  }
  posix_spawn_file_actions_destroy(&actions);
  return spawned;
}

// The median of `runs` spawns; `reset` (untimed) after each. A run that fails is reported.
double MedianSpawn(int runs, const std::vector<std::string>& arguments, const char* output,
                   const std::function<void()>& reset, const char* directory = nullptr) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    Spawned s = TimeSpawn(arguments, output, directory);
    if (s.Status != 0) std::fprintf(stderr, "store bench: %s failed\n", arguments[1].c_str());
    times.push_back(s.Ms);
    if (reset) reset();
  }
  return Percentile(times, 0.5);
}

std::int64_t FileBytes(const char* name) {
  struct stat s {};
  return stat(name, &s) == 0 ? s.st_size : -1;
}

struct TextFigures {
  double Import = 0, CopyText = 0, CopyImported = 0;
  double ImportInto = 0, CopySynced = 0, FileStep = 0;
  double List = 0, Export = 0, CopyTaskFile = 0, CopyExported = 0;
  std::int64_t TextBytes = 0, ImportedBytes = 0, ImportedIntoBytes = 0, ExportedBytes = 0;
  long SolveSmallKb = 0, SolveLargeKb = 0;
  double SolveSmallMs = 0, SolveLargeMs = 0;
};

constexpr int kImportSystems = 10000;
constexpr std::int64_t kImportedInto = 20000;
constexpr int kSolveSmall = 1000;
constexpr int kSolveLarge = 1000000;

// `cp` of the file and an fsync of the copy and of the directory, as from a shell that wants the
// copy on the disk: the durability an import gives.
double TimeCopySynced(int runs, const char* from) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const char* argv[] = {"cp", from, "COPY.DAT", nullptr};
    const std::int64_t start = NowNs();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
      return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    for (const char* name : {"COPY.DAT", "."}) {
      const int fd = open(name, O_RDONLY);
      if (fd >= 0) {
        fsync(fd);
        close(fd);
      }
    }
    times.push_back(static_cast<double>(NowNs() - start) / 1e6);
    unlink("COPY.DAT");
  }
  return Percentile(times, 0.5);
}

// The peak resident set of `merko --solve FILE -`: the text file, then standard input, a pipe held
// open until the program has gone idle on it, so that its VmHWM is read from /proc while it still
// lives (a spawned child's ru_maxrss would count the spawning process's memory). The time to idle.
Spawned SolvePeak(const std::string& binary, const char* file) {
  int in[2];
  Spawned spawned;
  if (pipe(in) != 0) return spawned;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> arguments = {binary, "--solve", file, "-"};
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::int64_t start = NowNs();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    close(in[0]);
    ProcSample last{};
    std::int64_t idleSince = 0;
    for (int still = 0; still < 5;) {
      usleep(10000);
      ProcSample now{};
      if (!SampleProcess(pid, now)) break;
      if (now.CpuNs == last.CpuNs) {
        if (still++ == 0) idleSince = NowNs();
      } else {
        still = 0;
      }
      last = now;
    }
    spawned.PeakKb = static_cast<long>(last.PeakKb);
    spawned.Ms = static_cast<double>(idleSince - start) / 1e6;
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    spawned.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return spawned;
}

// The import's file step alone, in-process: `adding` records appended to a file of `records`
// (made again, untimed, before each run) by the copy renamed over it, as --import stores them.
double TimeFileStep(int runs, std::int64_t records, std::int64_t adding) {
  std::vector<std::uint8_t> block;
  const TaskRecordBytes bytes = Encode(MakeTaskRecord(9, "Neu", SampleMatrix()));
  for (std::int64_t r = 0; r < adding; ++r) block.insert(block.end(), bytes.begin(), bytes.end());
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    if (!MakeTaskFile(kTaskFileName, records)) std::perror("task file");
    RecordFile taskFile(kTaskRecordSize);
    sigset_t signals;
    sigprocmask(SIG_SETMASK, nullptr, &signals);
    const std::int64_t start = NowNs();
    const AllOrNothing stored = AppendAllOrNothing(taskFile, block, adding);
    times.push_back(static_cast<double>(NowNs() - start) / 1e6);
    // A stored import keeps the ending signals held for a program about to end; this one goes on.
    sigprocmask(SIG_SETMASK, &signals, nullptr);
    if (stored.Code != 0) std::fprintf(stderr, "store bench: the file step failed\n");
  }
  return Percentile(times, 0.5);
}

// A text of `count` systems of two variables, each its own, as --solve reads them.
bool MakeSolveText(const char* name, int count) {
  FILE* out = std::fopen(name, "wb");
  if (out == nullptr) return false;
  std::string text;
  for (int k = 1; k <= count; ++k) {
    text += "Titel: " + std::to_string(k) + "\n2; 1; " + std::to_string(k % 97) + "\n1; 3; 5\n\n";
    if (text.size() >= (1 << 20) || k == count) {
      if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) return false;
      text.clear();
    }
  }
  return std::fclose(out) == 0;
}

// In the scratch directory: SYSTEMS.TXT with 10,000 systems of 9 variables, imported into
// import/; then the export of the 32,767 records of MERKO.DAT into EXPORT.TXT.
TextFigures MeasureText(int runs) {
  TextFigures f;
  {
    std::string text;
    Matrix m = SampleMatrix();
    for (int k = 1; k <= kImportSystems; ++k) {
      if (k > 1) text += "\n";
      text += TaskTextOf(MakeTaskRecord(9, "Aufgabe " + std::to_string(k), m));
    }
    FILE* out = std::fopen("SYSTEMS.TXT", "wb");
    if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
        std::fclose(out) != 0) {
      std::perror("SYSTEMS.TXT");
      std::exit(1);
    }
  }
  f.TextBytes = FileBytes("SYSTEMS.TXT");
  if (mkdir("import", 0755) != 0) std::perror("import");
  const std::string binary = MERKO_BINARY;
  // Each timed import starts from an empty directory: the reset removes the file it made.
  f.Import = MedianSpawn(
      runs, {binary, "--import", "../SYSTEMS.TXT"}, "/dev/null", [] { unlink("import/MERKO.DAT"); },
      "import");
  // One import left in place for the reference.
  (void)TimeSpawn({binary, "--import", "../SYSTEMS.TXT"}, "/dev/null", "import");
  f.ImportedBytes = FileBytes("import/MERKO.DAT");
  f.CopyText =
      MedianSpawn(runs, {"cp", "SYSTEMS.TXT", "COPY.TXT"}, "/dev/null", [] { unlink("COPY.TXT"); });
  f.CopyImported = MedianSpawn(runs, {"cp", "import/MERKO.DAT", "COPY.DAT"}, "/dev/null",
                               [] { unlink("COPY.DAT"); });

  // Into a file of 20,000 records, made again (untimed, on the disk) before each run.
  if (mkdir("into", 0755) != 0) std::perror("into");
  auto fill = [] {
    if (!MakeTaskFile("into/MERKO.DAT", kImportedInto)) std::perror("into/MERKO.DAT");
  };
  fill();
  f.ImportInto =
      MedianSpawn(runs, {binary, "--import", "../SYSTEMS.TXT"}, "/dev/null", fill, "into");
  (void)TimeSpawn({binary, "--import", "../SYSTEMS.TXT"}, "/dev/null", "into");
  f.ImportedIntoBytes = FileBytes("into/MERKO.DAT");
  f.CopySynced = TimeCopySynced(runs, "into/MERKO.DAT");

  if (!MakeSolveText("SOLVE_SMALL.TXT", kSolveSmall) ||
      !MakeSolveText("SOLVE_LARGE.TXT", kSolveLarge)) {
    std::perror("solve text");
    std::exit(1);
  }
  const Spawned small = SolvePeak(binary, "SOLVE_SMALL.TXT");
  const Spawned large = SolvePeak(binary, "SOLVE_LARGE.TXT");
  if (small.Status != 0 || large.Status != 0) std::fprintf(stderr, "store bench: solve failed\n");
  f.SolveSmallKb = small.PeakKb;
  f.SolveLargeKb = large.PeakKb;
  f.SolveSmallMs = small.Ms;
  f.SolveLargeMs = large.Ms;

  f.FileStep = TimeFileStep(runs, kImportedInto, kImportSystems);
  if (!MakeTaskFile(kTaskFileName, kLargest)) {
    std::perror("task file");
    std::exit(1);
  }
  f.List = MedianSpawn(runs, {binary, "--list"}, "LIST.TXT", {});
  f.Export = MedianSpawn(runs, {binary, "--export"}, "EXPORT.TXT", {});
  f.ExportedBytes = FileBytes("EXPORT.TXT");
  f.CopyTaskFile =
      MedianSpawn(runs, {"cp", kTaskFileName, "COPY.DAT"}, "/dev/null", [] { unlink("COPY.DAT"); });
  f.CopyExported =
      MedianSpawn(runs, {"cp", "EXPORT.TXT", "COPY.TXT"}, "/dev/null", [] { unlink("COPY.TXT"); });
  return f;
}

void PrintCalls(const char* name, const Timing& t) {
  const CallCounts& c = t.Calls;
  std::printf(
      "  %-22s %4lld opens %6lld reads (%9lld B, largest %7lld) %6lld writes (%9lld B, "
      "largest %7lld) %2lld syncs %4lld other; ms in reads %.2f, writes %.2f, syncs %.2f\n",
      name, static_cast<long long>(c.Opens), static_cast<long long>(c.Reads),
      static_cast<long long>(c.BytesRead), static_cast<long long>(c.LargestRead),
      static_cast<long long>(c.Writes), static_cast<long long>(c.BytesWritten),
      static_cast<long long>(c.LargestWrite), static_cast<long long>(c.Syncs),
      static_cast<long long>(c.Other), static_cast<double>(c.ReadNs) / 1e6,
      static_cast<double>(c.WriteNs) / 1e6, static_cast<double>(c.SyncNs) / 1e6);
}

}  // namespace
}  // namespace merko::bench

int main() {
  using namespace merko::bench;
  int runs = Setting("MERKO_BENCH_STORE_RUNS", 15);
  ScratchDirectory dir("merko-bench-store");
  if (dir.Path().empty() || chdir(dir.Path().c_str()) != 0) {
    std::perror("scratch directory");
    return 1;
  }
  std::printf(
      "\n5. The task store at its largest\n"
      "  method: the commands run in-process as the menu calls them, their answers typed "
      "by a scripted keyboard, the screen not drawn, each after the program's start-up step "
      "(untimed); the file in %s (page cache warm); "
      "median of %d runs; system calls counted beneath the record file. Save: a title "
      "and Return, the file growing to the size given; list: F3, N, -1; load: F3, N, "
      "the last record's number; delete: record 1 (the file made whole again between "
      "runs, untimed). References: cp of the file (spawned, as from a shell; also with "
      "an fsync of the copy, which the delete does for safety), one pread of a record on "
      "an open file\n",
      dir.Path().c_str(), runs);
  StoreFigures small = Measure(kOnePage, runs);
  StoreFigures large = Measure(kLargest, runs);
  std::printf("  %-22s %14s %14s %14s\n", "command", "1 page (18)", "32767 records", "large/small");
  auto row = [](const char* name, double a, double b) {
    std::printf("  %-22s %11.3f ms %11.3f ms %14.2f\n", name, a, b, a > 0 ? b / a : 0);
  };
  row("save one record", small.Save.MedianMs, large.Save.MedianMs);
  row("list the first page", small.List.MedianMs, large.List.MedianMs);
  row("load the last record", small.Load.MedianMs, large.Load.MedianMs);
  row("delete record 1", small.Delete.MedianMs, large.Delete.MedianMs);
  std::printf("  references at 32767 records:\n");
  std::printf("  %-22s %11.3f ms   load/pread %.0f, load - list %.3f ms\n", "one pread",
              large.Pread, large.Load.MedianMs / large.Pread,
              large.Load.MedianMs - large.List.MedianMs);
  std::printf("  %-22s %11.3f ms   delete/cp %.2f\n", "cp", large.Copy,
              large.Delete.MedianMs / large.Copy);
  std::printf("  %-22s %11.3f ms   delete/(cp + fsync) %.2f\n", "cp + fsync", large.CopySync,
              large.Delete.MedianMs / large.CopySync);
  std::printf("  system calls at 32767 records:\n");
  PrintCalls("save", large.Save);
  PrintCalls("list", large.List);
  PrintCalls("load", large.Load);
  PrintCalls("delete", large.Delete);

  std::printf(
      "\n5b. Tasks as text from the shell\n"
      "  method: the real program spawned as from a shell, median of %d runs: --import of %d "
      "systems of 9 variables from one text file into an empty directory (the task file removed "
      "between runs, untimed; the import flushes it to the disk as a save does), --export of the "
      "%lld records into a file; references: cp of the text, of the task file the import made, "
      "of the %lld-record task file and of the exported text\n",
      runs, kImportSystems, static_cast<long long>(kLargest), static_cast<long long>(kLargest));
  TextFigures text = MeasureText(runs);
  std::printf("  %-34s %11.3f ms   %9lld B text -> %9lld B task file\n", "--import 10000 systems",
              text.Import, static_cast<long long>(text.TextBytes),
              static_cast<long long>(text.ImportedBytes));
  std::printf("  %-34s %11.3f ms   import/cp %.1f\n", "cp of the text", text.CopyText,
              text.Import / text.CopyText);
  std::printf("  %-34s %11.3f ms   import/cp %.1f\n", "cp of the task file made", text.CopyImported,
              text.Import / text.CopyImported);
  std::printf("  %-34s %11.3f ms   %9lld B text -> %9lld B task file\n",
              "--import 10000 into 20000 records", text.ImportInto,
              static_cast<long long>(text.TextBytes),
              static_cast<long long>(text.ImportedIntoBytes));
  std::printf("  %-34s %11.3f ms   import/(cp + fsync) %.2f (target at most 3: %s)\n",
              "cp + fsync of the file made", text.CopySynced, text.ImportInto / text.CopySynced,
              text.ImportInto <= 3 * text.CopySynced ? "met" : "MISSED");
  std::printf("  %-34s %11.3f ms   step/(cp + fsync) %.2f (at most 3: %s)\n",
              "its file step alone, in-process", text.FileStep, text.FileStep / text.CopySynced,
              text.FileStep <= 3 * text.CopySynced ? "met" : "MISSED");
  std::printf("  %-34s %11.3f ms\n", "--list 32767 records", text.List);
  std::printf("  %-34s %11.3f ms   %9lld B task file -> %9lld B text\n", "--export 32767 records",
              text.Export, static_cast<long long>(kLargest) * 694,
              static_cast<long long>(text.ExportedBytes));
  std::printf("  %-34s %11.3f ms   export/cp %.1f\n", "cp of the task file", text.CopyTaskFile,
              text.Export / text.CopyTaskFile);
  std::printf("  %-34s %11.3f ms   export/cp %.1f\n", "cp of the exported text", text.CopyExported,
              text.Export / text.CopyExported);
  const double ratio =
      static_cast<double>(text.SolveLargeKb) / static_cast<double>(std::max(1L, text.SolveSmallKb));
  std::printf("  %-34s %8ld kB peak  %11.1f ms to idle\n", "--solve 1000 systems",
              text.SolveSmallKb, text.SolveSmallMs);
  std::printf("  %-34s %8ld kB peak  %11.1f ms   large/small %.3f\n", "--solve 1000000 systems",
              text.SolveLargeKb, text.SolveLargeMs, ratio);
  std::printf(
      "  target: --solve under 8 MB at both sizes and within 10 %% of each other: %s\n",
      text.SolveSmallKb < 8192 && text.SolveLargeKb < 8192 && ratio <= 1.1 && ratio >= 1 / 1.1
          ? "met"
          : "MISSED");
  auto independent = [](const Timing& s, const Timing& l) {
    return l.Calls.Reads == s.Calls.Reads && l.Calls.Writes == s.Calls.Writes;
  };
  std::printf(
      "  target: save, list, load independent of the size (same calls and bytes at both "
      "sizes): save %s, list %s, load %s; delete within 1.5x of cp: %s; large blocks: "
      "%s\n",
      independent(small.Save, large.Save) ? "met" : "MISSED",
      independent(small.List, large.List) ? "met" : "MISSED",
      independent(small.Load, large.Load) ? "met" : "MISSED",
      large.Delete.MedianMs <= 1.5 * large.Copy ? "met" : "MISSED",
      large.Delete.Calls.LargestWrite >= std::int64_t{64} * 1024 ? "met" : "MISSED");
  return 0;
}
