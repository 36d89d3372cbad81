// Faults at every call beneath the record file, one run for each call: whatever fails, the task
// file holds its old records or its new ones and never a partial record, and the program either
// reports the failure (save) or ends with the I/O error stop and the failure's code.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <regex>

#include "store/delete_task.h"
#include "store/load_task.h"
#include "store/save_task.h"
#include "store/store_fixture.h"

namespace merko {
namespace {

using testing::FaultyFileSystem;
using testing::ReadFile;
using testing::RecordString;
using testing::SampleFile;
using testing::SampleMatrix;
using testing::SampleRecord;
using testing::StatusText;
using testing::WriteFile;
using Call = FaultyFileSystem::Call;

const std::string kOld = SampleFile(3);

// The task file's bytes under whatever spelling it has; empty when there is none.
std::string TaskFileBytes() {
  RecordFile probe(kTaskRecordSize);
  probe.Assign(kTaskFileName);
  return ReadFile(probe.ResolvedPath()).value_or("");
}

class FaultTest : public testing::StoreTest {
 protected:
  // Runs `command` on a clean disk after a list of the file, checking before every call that the
  // task file holds the old or the new records; the number of calls made.
  int CleanRun(const std::function<void(RecordFile&)>& command, const std::string& expected) {
    return static_cast<int>(CleanCalls(command, expected).size());
  }
  std::vector<Call> CleanCalls(const std::function<void(RecordFile&)>& command,
                               const std::string& expected) {
    WriteFile("MERKO.DAT", kOld);
    FaultyFileSystem system;
    system.BeforeCall = [&](Call) {
      std::string now = TaskFileBytes();
      EXPECT_TRUE(now == kOld || now == expected) << "a task file of " << now.size() << " bytes";
    };
    RecordFile file(kTaskRecordSize, system);
    file.Assign("MERKO.Dat");
    testing::SeeFile(file);
    system.Calls.clear();
    command(file);
    EXPECT_EQ(TaskFileBytes(), expected);
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
    return system.Calls;
  }
  // Resets the disk and runs `command`, after a list of the file, in a child process with the
  // fault planned by `plan`.
  testing::ChildResult FaultyRun(const std::function<void(FaultyFileSystem&)>& plan,
                                 const std::function<void(RecordFile&)>& command) {
    std::filesystem::remove("MERKO.TMP");
    WriteFile("MERKO.DAT", kOld);
    return testing::RunInChild([&] {
      FaultyFileSystem system;
      RecordFile file(kTaskRecordSize, system);
      file.Assign("MERKO.Dat");
      // The calls are counted from the command on: the list before it has been.
      testing::SeeFile(file);
      system.Calls.clear();
      plan(system);
      command(file);
    });
  }
  // The number of calls the open of a command makes: their failures are the command's to answer.
  static int OpenCalls() {
    WriteFile("MERKO.DAT", kOld);
    FaultyFileSystem system;
    RecordFile file(kTaskRecordSize, system);
    file.Assign("MERKO.Dat");
    file.Open();
    file.Close();
    return static_cast<int>(system.Calls.size()) - 1;
  }
  // The stop reported what the child's status says, from a place of the task store.
  static void ExpectStopReport(const testing::ChildResult& child) {
    char code[4];
    std::snprintf(code, sizeof code, "%03d", child.Status);
    EXPECT_TRUE(std::regex_match(child.Output, std::regex(std::string("Runtime error ") + code +
                                                          " at 0004:00[0-9A-F]{2}\\.\n")))
        << child.Output;
  }
};

// Every call of a save fails in turn, with a device fault and with a full disk: each time the
// failure is shown with its code, no code stays pending and the file keeps its old records.
TEST_F(FaultTest, SaveReportsEveryFailureAndKeepsTheOldRecords) {
  const std::string expected = kOld + RecordString(MakeTaskRecord(3, "neu", SampleMatrix(5)));
  auto save = [this](RecordFile& file) {
    terminal.Line("neu");
    SaveTask(console, SampleMatrix(5), 3, file);
  };
  const int calls = CleanRun(save, expected);
  ASSERT_GE(calls, 4);
  RecordMessages();
  auto message = [](int code) {
    std::string text = "Speichern nicht möglich ! (Fehler " + std::to_string(code) + ")";
    return StatusText(text, text.size() - 1);
  };
  for (int at = 1; at <= calls; ++at) {
    for (bool fullDisk : {false, true}) {
      SCOPED_TRACE("call " + std::to_string(at) + (fullDisk ? ", full disk" : ", EIO"));
      WriteFile("MERKO.DAT", kOld);
      FaultyFileSystem system;
      if (fullDisk) {
        system.FullDiskAt(at);
      } else {
        system.FailAt(at, EIO);
      }
      RecordFile file(kTaskRecordSize, system);
      file.Assign("MERKO.Dat");
      messages.clear();
      save(file);
      bool wrote = at <= static_cast<int>(system.Calls.size()) &&
                   system.Calls[static_cast<std::size_t>(at - 1)] == Call::WriteAt;
      if (fullDisk && !wrote) {
        // No write left to fail once the record is written: the save succeeds.
        EXPECT_TRUE(TaskFileBytes() == expected || TaskFileBytes() == kOld);
        continue;
      }
      EXPECT_EQ(TaskFileBytes(), kOld);
      ASSERT_EQ(messages.size(), 1u);
      if (fullDisk) {
        EXPECT_EQ(messages[0], message(101));
      } else {
        EXPECT_TRUE(messages[0] == message(160) || messages[0] == message(161)) << messages[0];
      }
      EXPECT_EQ(PendingIoError(), 0);
      EXPECT_FALSE(file.IsOpen());
    }
  }
}

// Every call of an append of several records fails in turn: the file holds all of them or none,
// and a failure is the result.
TEST_F(FaultTest, AppendOfSeveralRecordsStoresAllOrNone) {
  const std::string block = testing::Records(7, 9);
  const std::string expected = kOld + block;
  auto append = [&](RecordFile& file) {
    return AppendRecords(
        file, std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
  };
  const int calls = CleanRun([&](RecordFile& file) { EXPECT_EQ(append(file), 0); }, expected);
  ASSERT_GE(calls, 4);
  for (int at = 1; at <= calls; ++at) {
    for (bool fullDisk : {false, true}) {
      SCOPED_TRACE("call " + std::to_string(at) + (fullDisk ? ", full disk" : ", EIO"));
      WriteFile("MERKO.DAT", kOld);
      FaultyFileSystem system;
      if (fullDisk) {
        system.FullDiskAt(at);
      } else {
        system.FailAt(at, EIO);
      }
      RecordFile file(kTaskRecordSize, system);
      file.Assign("MERKO.Dat");
      const int code = append(file);
      EXPECT_TRUE(code == 0 ? TaskFileBytes() == expected : TaskFileBytes() == kOld) << code;
      EXPECT_EQ(PendingIoError(), 0);
      EXPECT_FALSE(file.IsOpen());
    }
  }
}

// Every call of a delete fails in turn. A failure of the open, whose result the command asks
// for, ends it with its message; a failure the delete can go past (an owner it may not give, a
// link it cannot look at, the close of the file it remembered before the new one) changes nothing
// of the outcome; every other ends the program with the failure's code. Before the rename the
// task file is the old one, after it the new one, and no MERKO.TMP is ever left behind.
TEST_F(FaultTest, DeleteStopsAtEveryFailureWithTheTaskFileWhole) {
  const std::string expected = kOld.substr(0, 694) + kOld.substr(2 * kTaskRecordSize);
  auto remove = [this](RecordFile& file) {
    terminal.Line("2");
    DeleteTask(console, file);
  };
  const int openCalls = OpenCalls();
  const std::vector<Call> made = CleanCalls(remove, expected);
  const int calls = static_cast<int>(made.size());
  // What the disk cannot show afterwards: the copy reaches the disk before it replaces the task
  // file, and the replacement is made durable.
  auto rename = std::find(made.begin(), made.end(), Call::Rename);
  ASSERT_NE(rename, made.end());
  EXPECT_NE(std::find(made.begin(), rename, Call::Sync), rename);
  EXPECT_NE(std::find(rename, made.end(), Call::SyncDir), made.end());
  // Between the copy's flush and its close the new file is remembered in place of the old one,
  // whose descriptor is closed unwatched.
  const auto flush = std::find(std::make_reverse_iterator(rename), made.rend(), Call::Sync).base();
  const auto forget = std::find(flush, rename, Call::Close);
  ASSERT_NE(std::find(forget + 1, rename, Call::Close), rename) << "the copy is closed after it";
  for (int at = 1; at <= calls; ++at) {
    SCOPED_TRACE("call " + std::to_string(at));
    testing::ChildResult child =
        FaultyRun([at](FaultyFileSystem& system) { system.FailAt(at, EIO); }, remove);
    std::string now = TaskFileBytes();
    EXPECT_TRUE(now == kOld || now == expected) << "a task file of " << now.size() << " bytes";
    EXPECT_EQ(directory.Listing(), "MERKO.DAT") << "no temporary file is left";
    Call call = made[static_cast<std::size_t>(at - 1)];
    if (at <= openCalls) {
      EXPECT_EQ(child.Status, 0);
      EXPECT_EQ(now, kOld);
    } else if (child.Status == 0) {
      EXPECT_TRUE(call == Call::ChangeOwner || call == Call::PathStatus ||
                  made.begin() + (at - 1) == forget)
          << static_cast<int>(call);
      EXPECT_EQ(now, expected);
    } else {
      EXPECT_TRUE(child.Status == 160 || child.Status == 161) << child.Status;
      ExpectStopReport(child);
    }
  }
}

TEST_F(FaultTest, DeleteOnAFullDiskStopsWith101AndKeepsTheOldRecords) {
  auto remove = [this](RecordFile& file) {
    terminal.Line("1");
    DeleteTask(console, file);
  };
  const int calls = CleanRun(remove, kOld.substr(694));
  int writes = 0;
  for (int at = 1; at <= calls; ++at) {
    testing::ChildResult child =
        FaultyRun([at](FaultyFileSystem& system) { system.FullDiskAt(at); }, remove);
    if (child.Status == 0) continue;  // the disk filled after the last write
    ++writes;
    SCOPED_TRACE("call " + std::to_string(at));
    EXPECT_EQ(child.Status, 101);
    ExpectStopReport(child);
    EXPECT_EQ(TaskFileBytes(), kOld);
  }
  EXPECT_GE(writes, 1);
}

// A list stops at every failing call after its open: nothing read wrongly is ever shown, and the
// file is only read.
TEST_F(FaultTest, ListStopsAtEveryFailure) {
  auto load = [this](RecordFile& file) {
    Matrix m{};
    std::int16_t n = 0;
    terminal.Key('n').Line("2");
    EXPECT_TRUE(LoadTask(console, m, n, file));
    EXPECT_EQ(m, SampleRecord(2).Coeffs);
  };
  const int calls = CleanRun(load, kOld);
  for (int at = OpenCalls() + 1; at <= calls; ++at) {
    SCOPED_TRACE("call " + std::to_string(at));
    testing::ChildResult child =
        FaultyRun([at](FaultyFileSystem& system) { system.FailAt(at, EIO); }, load);
    EXPECT_TRUE(child.Status == 160 || child.Status == 161) << child.Status;
    ExpectStopReport(child);
    EXPECT_EQ(TaskFileBytes(), kOld);
  }
}

// An ending signal that arrives inside a save's write waits until the partial record is cut
// back, and inside a delete until the rename is made; then it ends the program at once. The
// signal is sent just before the cut-back and just before the rename, where acting on it at once
// would leave a partial record or a left-over copy.
TEST_F(FaultTest, EndingSignalsWaitForTheCriticalSteps) {
  struct Case {
    int Signal;
    bool Saving;
  };
  const Case cases[] = {{SIGTERM, true}, {SIGHUP, true},   {SIGINT, true},
                        {SIGQUIT, true}, {SIGTERM, false}, {SIGHUP, false}};
  const std::string deleted = kOld.substr(kTaskRecordSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.Signal)) + (c.Saving ? ", save" : ", delete"));
    testing::ChildResult child = FaultyRun(
        [&c](FaultyFileSystem& system) {
          rlimit noCore{0, 0};
          setrlimit(RLIMIT_CORE, &noCore);
          std::signal(c.Signal, SIG_DFL);
          Call at = c.Saving ? Call::Truncate : Call::Rename;
          if (c.Saving) system.FullDiskAt(1);  // every write is short
          system.BeforeCall = [&c, at](Call call) {
            if (call == at) kill(getpid(), c.Signal);
          };
        },
        [&](RecordFile& file) {
          if (c.Saving) {
            terminal.Line("neu");
            SaveTask(console, SampleMatrix(5), 3, file);
          } else {
            terminal.Line("1");
            DeleteTask(console, file);
          }
          std::printf("went on");
        });
    EXPECT_EQ(child.Signal, c.Signal) << "status " << child.Status;
    EXPECT_EQ(child.Output, "") << "the program went on after the signal";
    EXPECT_EQ(TaskFileBytes(), c.Saving ? kOld : deleted);
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

// An ending signal that comes while a delete makes its copy (just after the copy is created, at
// its first write, at its flush) removes the copy, and the task file keeps all its records,
// before the signal ends the program: at once with the signal's default action, with 143 for a
// termination through a handler that ends the program as the program's own does.
TEST_F(FaultTest, AnEndingSignalDuringADeleteLeavesNoCopy) {
  struct Case {
    const char* What;
    int Signal;
    Call At;
    bool Handler;
  };
  const Case cases[] = {
      {"termination at the first write", SIGTERM, Call::WriteAt, false},
      {"termination at the first write, through a handler", SIGTERM, Call::WriteAt, true},
      {"interrupt at the flush", SIGINT, Call::Sync, false},
      {"hang-up once the copy is made", SIGHUP, Call::ChangeOwner, false},
      {"quit at the first write, through a handler", SIGQUIT, Call::WriteAt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    testing::ChildResult child = FaultyRun(
        [&c](FaultyFileSystem& system) {
          rlimit noCore{0, 0};
          setrlimit(RLIMIT_CORE, &noCore);
          if (c.Handler) {
            std::signal(c.Signal, [](int signal) { _exit(128 + signal); });
          } else {
            std::signal(c.Signal, SIG_DFL);
          }
          system.SignalAt(c.At, c.Signal);
        },
        [&](RecordFile& file) {
          terminal.Line("1");
          DeleteTask(console, file);
          std::printf("went on");
        });
    if (c.Handler) {
      EXPECT_EQ(child.Status, 128 + c.Signal);
    } else {
      EXPECT_EQ(child.Signal, c.Signal) << "status " << child.Status;
    }
    EXPECT_EQ(child.Output, "") << "the program went on after the signal";
    EXPECT_EQ(TaskFileBytes(), kOld);
    EXPECT_EQ(directory.Listing(), "MERKO.DAT") << "the copy is left behind";
  }
}

}  // namespace
}  // namespace merko
