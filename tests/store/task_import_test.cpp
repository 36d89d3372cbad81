// The import's file step: the records appended all at once or not at all, by a copy renamed over
// the task file. Faults at every call and ending signals at the critical calls leave the old file
// or the old file followed by every record, and never a copy.

#include "store/task_import.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "store/store_fixture.h"
#include "store/task_file.h"
#include "store/task_removal.h"

namespace merko {
namespace {

using testing::FaultyFileSystem;
using testing::ReadFile;
using testing::SampleFile;
using testing::WriteFile;
using Call = FaultyFileSystem::Call;

const std::string kOld = SampleFile(3);
const std::string kAdded = testing::Records(7, 9);

std::span<const std::uint8_t> Block(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

AllOrNothing Import(FileSystem& system, LockWait* wait = nullptr) {
  RecordFile file(kTaskRecordSize, system);
  return AppendAllOrNothing(file, Block(kAdded), 3, wait);
}

class TaskImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)TakeIoResult();
    sigprocmask(SIG_SETMASK, nullptr, &signals_);
  }
  void TearDown() override {
    EXPECT_EQ(PendingIoError(), 0) << "no code may stay pending";
    // A stored import keeps the ending signals held, for a process that is about to end.
    sigprocmask(SIG_SETMASK, &signals_, nullptr);
  }
  testing::TempDir directory;

 private:
  sigset_t signals_{};
};

// Every call fails in turn, with a device fault and with a full disk: up to the rename the file
// keeps its records and the failure is the result; after it every record is stored. No copy is
// ever left, and before every call the file is the old one or the whole new one.
TEST_F(TaskImportTest, EveryFailureLeavesTheOldFileOrTheWholeNewOne) {
  WriteFile("MERKO.DAT", kOld);
  FaultyFileSystem clean;
  clean.BeforeCall = [](Call) {
    const std::string now = ReadFile("MERKO.DAT").value_or("");
    EXPECT_TRUE(now == kOld || now == kOld + kAdded) << now.size() << " bytes";
  };
  EXPECT_EQ(Import(clean).Code, 0);
  EXPECT_TRUE(ReadFile("MERKO.DAT") == kOld + kAdded);
  const std::vector<Call> calls = clean.Calls;
  const auto rename = std::find(calls.begin(), calls.end(), Call::Rename) - calls.begin() + 1;
  ASSERT_LT(rename, static_cast<long>(calls.size()));
  for (int at = 1; at <= static_cast<int>(calls.size()); ++at) {
    for (bool fullDisk : {false, true}) {
      SCOPED_TRACE("call " + std::to_string(at) + (fullDisk ? ", full disk" : ", EIO"));
      WriteFile("MERKO.DAT", kOld);
      FaultyFileSystem system;
      if (fullDisk) {
        system.FullDiskAt(at);
      } else {
        system.FailAt(at, EIO);
      }
      const AllOrNothing result = Import(system);
      const bool wrote = calls[static_cast<std::size_t>(at - 1)] == Call::WriteAt;
      if (fullDisk && !wrote) continue;
      // A failure that costs nothing (a spelling that cannot be removed, an owner that cannot be
      // given) lets the import succeed.
      const bool stored = result.Code == 0 || at > rename;
      EXPECT_TRUE(ReadFile("MERKO.DAT") == (stored ? kOld + kAdded : kOld))
          << "code " << result.Code << " at call kind "
          << static_cast<int>(calls[static_cast<std::size_t>(at - 1)]);
      if (fullDisk) {
        EXPECT_EQ(result.Code, ShortWrite);
      }
      EXPECT_EQ(directory.Listing(), "MERKO.DAT");
    }
  }
}

// An ending signal while the copy is made removes it, and the program ends by the signal with
// nothing stored; one after the rename has the import go on to its end, everything stored.
TEST_F(TaskImportTest, AnEndingSignalStoresNothingBeforeTheRenameAndCannotUndoIt) {
  struct Case {
    const char* What;
    Call At;
    bool Stored;
  };
  const Case cases[] = {{"at the copy's first write", Call::WriteAt, false},
                        {"at the copy's flush", Call::Sync, false},
                        {"at the directory's flush", Call::SyncDir, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile("MERKO.DAT", kOld);
    const testing::ChildResult child = testing::RunInChild([&c] {
      std::signal(SIGTERM, SIG_DFL);
      FaultyFileSystem system;
      system.SignalAt(c.At, SIGTERM);
      std::printf("went on with %d", Import(system).Code);
    });
    if (c.Stored) {
      EXPECT_EQ(child.Status, 0);
      EXPECT_EQ(child.Output, "went on with 0");
      EXPECT_TRUE(ReadFile("MERKO.DAT") == kOld + kAdded);
    } else {
      EXPECT_EQ(child.Signal, SIGTERM) << child.Output;
      EXPECT_TRUE(ReadFile("MERKO.DAT") == kOld);
    }
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

// The file replaced as a delete replaces it: a link stays a link, a partial record at the end is
// left out as a save overwrites it, and another instance's numbers no longer hold.
TEST_F(TaskImportTest, ReplacesTheFileAsADeleteDoes) {
  std::filesystem::create_directory("data");
  WriteFile("data/tasks.dat", kOld + "partial");
  std::filesystem::create_symlink("data/tasks.dat", "MERKO.DAT");
  RecordFile other(kTaskRecordSize);
  other.Assign("MERKO.Dat");
  testing::SeeFile(other);
  EXPECT_EQ(Import(SystemFileSystem()).Code, 0);
  EXPECT_TRUE(std::filesystem::is_symlink("MERKO.DAT"));
  EXPECT_TRUE(ReadFile("data/tasks.dat") == kOld + kAdded);
  EXPECT_EQ(directory.Listing(), "MERKO.DAT data");
  other.Open();
  ASSERT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(RemoveTask(other, 1), Removal::ListChanged);
  EXPECT_TRUE(ReadFile("data/tasks.dat") == kOld + kAdded);
}

}  // namespace
}  // namespace merko
