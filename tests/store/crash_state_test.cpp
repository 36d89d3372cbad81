// Power cuts at every moment of the start, a save, a delete and an import: every state the file
// system may then leave (crash_states.h) reads as the task file before the command or as the
// file after it, never as a mix of the two; a torn tail is passed over and no command stops on
// it; and once the command has reported success, every state reads as the new file. A planted
// fault for each rule (a file's fsync left out, the directory's fsync left out, the torn tail
// read as records) shows a state that breaks it.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/crash_states.h"
#include "store/store_fixture.h"
#include "store/task_file.h"
#include "store/task_import.h"
#include "store/task_removal.h"

namespace merko {
namespace {

using testing::DiskState;
using testing::ReadFile;
using testing::RecordingFileSystem;
using testing::RecordString;
using testing::SampleFile;
using testing::SampleRecord;

using Tasks = std::vector<std::string>;

std::span<const std::uint8_t> Bytes(const std::string& block) {
  return {reinterpret_cast<const std::uint8_t*>(block.data()), block.size()};
}

// The import's file step: all the systems of its texts stored at once, as --import stores them.
int ImportRecords(RecordFile& taskFile, const std::string& block) {
  const auto adding = static_cast<std::int64_t>(block.size() / kTaskRecordSize);
  // A stored import keeps the ending signals held, for a process that is about to end; the
  // tests after it go on in this one.
  sigset_t signals;
  sigprocmask(SIG_SETMASK, nullptr, &signals);
  const int code = AppendAllOrNothing(taskFile, Bytes(block), adding).Code;
  sigprocmask(SIG_SETMASK, &signals, nullptr);
  return code;
}

// The tasks of the task file in the current directory as a reader takes them: none when there is
// no task file, nothing when the reader refuses the file.
using Reader = std::function<std::optional<Tasks>()>;

std::optional<Tasks> StoreTasks() {
  RecordFile file(kTaskRecordSize);
  file.Assign("MERKO.Dat");
  const TaskFileRecords read = ReadAllTasks(file);
  if (read.Code == FileNotFound) return Tasks{};
  if (read.Code != 0) return std::nullopt;
  Tasks tasks;
  for (const TaskRecordBytes& bytes : read.Records) tasks.emplace_back(bytes.begin(), bytes.end());
  return tasks;
}

// The planted fault of the reader: every whole record is a task, and a partial one refuses the
// file.
std::optional<Tasks> TailAsTasks() {
  const std::optional<std::string> bytes = ReadFile(kTaskFileName);
  if (!bytes) return Tasks{};
  if (bytes->size() % kTaskRecordSize != 0) return std::nullopt;
  Tasks tasks;
  for (std::size_t at = 0; at < bytes->size(); at += kTaskRecordSize) {
    tasks.push_back(bytes->substr(at, kTaskRecordSize));
  }
  return tasks;
}

struct CrashCase {
  const char* What;
  std::optional<std::string> Before;  // the task file's bytes; nothing when there is none
  std::function<void(RecordFile&)> Command;
};

const CrashCase kCases[] = {
    {"start in an empty directory", std::nullopt, [](RecordFile& file) { PrepareTaskFile(file); }},
    {"save", SampleFile(5),
     [](RecordFile& file) { EXPECT_EQ(AppendRecord(file, Encode(SampleRecord(9))), 0); }},
    {"save over a partial record", SampleFile(5) + std::string(114, 'p'),
     [](RecordFile& file) { EXPECT_EQ(AppendRecord(file, Encode(SampleRecord(9))), 0); }},
    {"save over zero records", SampleFile(5) + testing::ZeroRecords(2),
     [](RecordFile& file) { EXPECT_EQ(AppendRecord(file, Encode(SampleRecord(9))), 0); }},
    {"save into a directory without a task file", std::nullopt,
     [](RecordFile& file) { EXPECT_EQ(AppendRecord(file, Encode(SampleRecord(9))), 0); }},
    {"delete", SampleFile(5),
     [](RecordFile& file) {
       testing::SeeFile(file);
       file.Open();
       EXPECT_EQ(RemoveTask(file, 2), Removal::Removed);
     }},
    {"delete over a partial record", SampleFile(5) + std::string(114, 'p'),
     [](RecordFile& file) {
       testing::SeeFile(file);
       file.Open();
       EXPECT_EQ(RemoveTask(file, 5), Removal::Removed);
     }},
    {"import into a task file", SampleFile(3),
     [](RecordFile& file) { EXPECT_EQ(ImportRecords(file, testing::Records(7, 9)), 0); }},
    {"import into a directory without one", std::nullopt,
     [](RecordFile& file) { EXPECT_EQ(ImportRecords(file, testing::Records(7, 9)), 0); }},
};

const CrashCase& Case(std::string_view what) {
  for (const CrashCase& c : kCases) {
    if (what == c.What) return c;
  }
  return kCases[0];
}

std::string Shown(const DiskState& state) {
  std::string text = "{";
  for (const auto& [name, bytes] : state) text += " " + name + ":" + std::to_string(bytes.size());
  return text + " }";
}

struct CrashReport {
  std::vector<std::string> Faults;
  std::size_t States = 0;
  std::size_t TornStates = 0;  // states whose task file ends in a torn tail
};

// In a child, as F3, F4 and F2 one after the other: the list, page by page, shows `tasks`; the
// last of them is deleted; a save follows. None stops, and the file is then the tasks but the
// last, and the saved record.
std::optional<std::string> CommandsFail(const Tasks& tasks) {
  const std::string saved = RecordString(SampleRecord(50));
  const testing::ChildResult child = testing::RunInChild([&] {
    RecordFile file(kTaskRecordSize);
    file.Assign("MERKO.Dat");
    file.OpenForReading();
    if (TakeIoResult() == 0) {
      Tasks listed;
      for (ListPageEnd page; listed.empty() || page.More;) {
        page = ReadListPage(file, [&](std::int64_t, const TaskRecord& record) {
          listed.push_back(RecordString(record));
        });
        if (page.Listed == 0) break;
      }
      file.Close();
      if (listed != tasks) _exit(90);
      if (!listed.empty()) {
        testing::SeeFile(file);
        file.Open();
        if (RemoveTask(file, static_cast<std::int64_t>(listed.size())) != Removal::Removed) {
          _exit(91);
        }
      }
    } else if (!tasks.empty()) {
      _exit(92);
    }
    if (AppendRecord(file, Encode(SampleRecord(50))) != 0) _exit(93);
  });
  std::string expected;
  for (std::size_t k = 0; k + 1 < tasks.size(); ++k) expected += tasks[k];
  expected += saved;
  RecordFile probe(kTaskRecordSize);
  probe.Assign(kTaskFileName);
  if (child.Status != 0) return "the commands ended with " + std::to_string(child.Status);
  if (ReadFile(probe.ResolvedPath()) != expected) return std::string("the commands left a mix");
  return std::nullopt;
}

// Runs the command on a recording file system, builds every state a power cut after each of its
// calls may leave, and reads each: the faults found.
CrashReport CheckCrashStates(const CrashCase& c, const Reader& read, bool dropSyncs,
                             bool dropDirectorySyncs, bool runCommands) {
  testing::PutState({});
  if (c.Before) testing::WriteFile(kTaskFileName, *c.Before);
  CrashReport report;
  const std::optional<Tasks> old = read();
  if (!old) report.Faults.push_back("the file before the command is refused");
  RecordingFileSystem system;
  system.DropSyncs = dropSyncs;
  system.DropDirectorySyncs = dropDirectorySyncs;
  {
    RecordFile file(kTaskRecordSize, system);
    file.Assign("MERKO.Dat");
    c.Command(file);
  }
  const std::optional<Tasks> now = read();
  const bool nowExists = ReadFile(kTaskFileName).has_value();
  if (!now) report.Faults.push_back("the file after the command is refused");
  if (!old || !now) return report;

  // Each state, and whether a power cut after the command's last call leaves it.
  std::map<DiskState, bool> states;
  const std::size_t calls = system.Calls().size();
  for (std::size_t upTo = 0; upTo <= calls; ++upTo) {
    for (const DiskState& state : testing::CrashStates(system, upTo)) {
      states[state] = states[state] || upTo == calls;
    }
  }
  report.States = states.size();
  for (const auto& [state, afterSuccess] : states) {
    testing::PutState(state);
    const std::optional<Tasks> tasks = read();
    const std::string where = Shown(state) + (afterSuccess ? " after success" : "");
    if (!tasks) {
      report.Faults.push_back(where + ": refused");
      continue;
    }
    const auto file = state.find(kTaskFileName);
    if (file != state.end() && file->second.size() != tasks->size() * kTaskRecordSize) {
      ++report.TornStates;
    }
    const bool whole = *tasks == *old || *tasks == *now;
    if (!whole) report.Faults.push_back(where + ": neither the old nor the new file");
    if (afterSuccess && (*tasks != *now || (file != state.end()) != nowExists)) {
      report.Faults.push_back(where + ": not the new file");
    }
    if (runCommands && whole) {
      if (std::optional<std::string> fault = CommandsFail(*tasks)) {
        report.Faults.push_back(where + ": " + *fault);
      }
    }
  }
  return report;
}

std::string Listed(const std::vector<std::string>& faults) {
  std::string text;
  for (std::size_t k = 0; k < faults.size() && k < 8; ++k) text += "\n  " + faults[k];
  return text;
}

class CrashStateTest : public testing::StoreTest {};

TEST_F(CrashStateTest, EveryStateReadsAsTheOldOrTheNewFile) {
  for (const CrashCase& c : kCases) {
    SCOPED_TRACE(c.What);
    const CrashReport report = CheckCrashStates(c, StoreTasks, false, false, true);
    EXPECT_TRUE(report.Faults.empty())
        << report.Faults.size() << " faults:" << Listed(report.Faults);
    EXPECT_GT(report.States, 1u);
    RecordProperty(c.What, std::to_string(report.States) + " states, " +
                               std::to_string(report.TornStates) + " with a torn tail");
  }
}

// The states are not all alike: a power cut during a save leaves torn tails, partial and zero.
TEST_F(CrashStateTest, ASaveCutShortLeavesTornTails) {
  const CrashReport report = CheckCrashStates(Case("save"), StoreTasks, false, false, false);
  EXPECT_GE(report.TornStates, 2u);
}

// Each rule is needed: with the planted fault some state breaks it.
TEST_F(CrashStateTest, EachPlantedFaultBreaksAState) {
  struct Fault {
    const char* What;
    const char* Command;
    Reader Read;
    bool DropSyncs;
    bool DropDirectorySyncs;
  };
  const Fault faults[] = {
      {"the file's fsync left out", "save", StoreTasks, true, false},
      {"the file's fsync left out", "delete", StoreTasks, true, false},
      {"the directory's fsync left out", "import into a directory without one", StoreTasks, false,
       true},
      {"the directory's fsync left out", "start in an empty directory", StoreTasks, false, true},
      {"the directory's fsync left out", "delete", StoreTasks, false, true},
      {"the torn tail read as records", "save", TailAsTasks, false, false},
      {"the file's fsync left out", "import into a task file", StoreTasks, true, false},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(std::string(f.What) + ", " + f.Command);
    const CrashReport report =
        CheckCrashStates(Case(f.Command), f.Read, f.DropSyncs, f.DropDirectorySyncs, false);
    EXPECT_FALSE(report.Faults.empty()) << report.States << " states, none broken";
  }
}

}  // namespace
}  // namespace merko
