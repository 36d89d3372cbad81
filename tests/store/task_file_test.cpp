// The task file's own steps, without a console: appending, the list read page by page, loading
// one record and taking one out.

#include "store/task_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "store/store_fixture.h"
#include "store/task_removal.h"

namespace merko {
namespace {

using testing::ReadFile;
using testing::RecordString;
using testing::SampleFile;
using testing::SampleRecord;
using testing::WriteFile;

class TaskFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)TakeIoResult();
    taskFile.Assign("MERKO.Dat");
  }
  void TearDown() override {
    EXPECT_EQ(PendingIoError(), 0);
    EXPECT_FALSE(taskFile.IsOpen());
  }
  // The numbers and titles of the pages read one after the other, a page a string.
  std::vector<std::string> Pages() {
    std::vector<std::string> pages;
    taskFile.Open();
    EXPECT_EQ(TakeIoResult(), 0);
    for (;;) {
      std::string page;
      ListPageEnd end = ReadListPage(taskFile, [&](std::int64_t number, const TaskRecord& r) {
        page += std::to_string(number) + ":" + TitleOf(r) + ";";
      });
      if (end.Listed == 0) break;
      EXPECT_EQ(end.Count, taskFile.Count());
      pages.push_back(page);
      if (!end.More) break;
    }
    taskFile.Close();
    return pages;
  }

  testing::TempDir directory;
  RecordFile taskFile{kTaskRecordSize};
};

TEST_F(TaskFileTest, AppendWritesOneRecordAfterTheWholeOnes) {
  struct Case {
    const char* What;
    std::string Before;
  };
  const Case cases[] = {
      {"none", ""},
      {"two", SampleFile(2)},
      {"partial", SampleFile(2) + "partial"},
      {"zero record", SampleFile(2) + testing::ZeroRecords()},
      {"zero records longer than the record", SampleFile(2) + testing::ZeroRecords(3) + "p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile("MERKO.DAT", c.Before);
    EXPECT_EQ(AppendRecord(taskFile, Encode(SampleRecord(9))), 0);
    EXPECT_EQ(ReadFile("MERKO.DAT"),
              c.Before.substr(0, std::min<std::size_t>(c.Before.size() / 694, 2) * 694) +
                  RecordString(SampleRecord(9)));
  }
}

// The tasks of a file end before its torn tail: a partial record, and the run of whole records of
// zero bytes before it or at the end. Every other record counts, a zero one among them.
TEST_F(TaskFileTest, TasksEndBeforeATornTail) {
  TaskRecordBytes lastByte{};
  lastByte[693] = 7;
  TaskRecordBytes firstByte{};
  firstByte[0] = 1;
  const std::string notZero(lastByte.begin(), lastByte.end());
  const std::string countOne(firstByte.begin(), firstByte.end());
  struct Case {
    const char* What;
    std::string Bytes;
    std::int64_t Count;
    bool Torn;
  };
  const Case cases[] = {
      {"empty", "", 0, false},
      {"whole", SampleFile(3), 3, false},
      {"partial", SampleFile(3) + std::string(114, 'p'), 3, true},
      {"one byte", "p", 0, true},
      {"zero partial", SampleFile(1) + std::string(693, '\0'), 1, true},
      {"zero record", SampleFile(3) + testing::ZeroRecords(), 3, true},
      {"zero records and partial", SampleFile(3) + testing::ZeroRecords(2) + "p", 3, true},
      {"zeros alone", testing::ZeroRecords(4), 0, true},
      {"zero records in the middle", testing::ZeroRecords(2) + SampleFile(1), 3, false},
      {"last byte not zero", SampleFile(1) + testing::ZeroRecords() + notZero, 3, false},
      {"first byte not zero", testing::ZeroRecords() + countOne + testing::ZeroRecords(), 2, true},
      // The run is read back in blocks of 1024 records: a task on either side of a block's edge.
      {"zeros up to a block", SampleFile(1) + testing::ZeroRecords(1024), 1, true},
      {"zeros past a block", SampleFile(1) + testing::ZeroRecords(1025), 1, true},
      {"task at a block's end",
       SampleFile(1) + testing::ZeroRecords(1023) + notZero + testing::ZeroRecords(1024), 1025,
       true},
      {"task at a block's start",
       SampleFile(1) + testing::ZeroRecords(1023) + notZero + testing::ZeroRecords(1025), 1025,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile("MERKO.DAT", c.Bytes);
    taskFile.Open();
    taskFile.Seek(1);
    const TaskFileExtent extent = MeasureTasks(taskFile);
    EXPECT_EQ(extent.Count, c.Count);
    EXPECT_EQ(extent.TornTail, c.Torn);
    EXPECT_EQ(taskFile.Position(), 1) << "the position stays";
    taskFile.Close();
    const TaskFileRecords read = ReadAllTasks(taskFile);
    EXPECT_EQ(read.Code, 0);
    EXPECT_EQ(static_cast<std::int64_t>(read.Records.size()), c.Count);
    EXPECT_EQ(read.TornTail, c.Torn);
  }
}

// A task file the program makes keeps its name through a power cut: the directory is flushed
// after the creation, at the start and by an append, after the records are flushed. A file that
// was there is not made again.
TEST_F(TaskFileTest, ATaskFileMadeIsFlushedInItsDirectory) {
  using Call = testing::FaultyFileSystem::Call;
  struct Case {
    const char* What;
    bool Exists;
    bool Start;
    bool Flushed;
  };
  const Case cases[] = {
      {"start, none there", false, true, true},
      {"start, one there", true, true, false},
      {"append, none there", false, false, true},
      {"append, one there", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::filesystem::remove("MERKO.DAT");
    if (c.Exists) WriteFile("MERKO.DAT", SampleFile(1));
    testing::FaultyFileSystem system;
    RecordFile file(kTaskRecordSize, system);
    if (c.Start) {
      PrepareTaskFile(file);
    } else {
      EXPECT_EQ(AppendRecord(file, Encode(SampleRecord(2))), 0);
    }
    const auto flushed = std::find(system.Calls.begin(), system.Calls.end(), Call::SyncDir);
    EXPECT_EQ(flushed != system.Calls.end(), c.Flushed);
    if (!c.Start && c.Flushed) {
      EXPECT_NE(std::find(system.Calls.begin(), flushed, Call::Sync), flushed)
          << "the records are on the disk before the name";
    }
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

TEST_F(TaskFileTest, AppendReportsWhatItCannotDoAndStoresNothing) {
  std::filesystem::create_directory("MERKO.DAT");
  EXPECT_EQ(AppendRecord(taskFile, Encode(SampleRecord(1))), 162);
  EXPECT_TRUE(std::filesystem::is_empty("MERKO.DAT"));
}

TEST_F(TaskFileTest, ListIsReadInPagesOfEighteen) {
  auto titles = [](int first, int last) {
    std::string page;
    for (int n = first; n <= last; ++n)
      page += std::to_string(n) + ":Aufgabe " + std::to_string(n) + ";";
    return page;
  };
  struct Case {
    int Count;
    std::vector<std::string> Pages;
  };
  const Case cases[] = {
      {0, {}},
      {1, {titles(1, 1)}},
      {18, {titles(1, 18)}},
      {19, {titles(1, 18), titles(19, 19)}},
      {36, {titles(1, 18), titles(19, 36)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Count);
    WriteFile("MERKO.DAT", SampleFile(c.Count));
    EXPECT_EQ(Pages(), c.Pages);
  }
}

TEST_F(TaskFileTest, AnyRecordIsReadByItsNumber) {
  WriteFile("MERKO.DAT", SampleFile(40));
  taskFile.Open();
  for (std::int16_t k : {std::int16_t{30}, std::int16_t{1}, std::int16_t{40}}) {
    std::optional<TaskRecord> read = ReadTask(taskFile, k);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(RecordString(*read), RecordString(SampleRecord(k)));
  }
  taskFile.Close();
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(40));
}

TEST_F(TaskFileTest, RemovalTakesOutOneRecordOrNothing) {
  WriteFile("MERKO.DAT", SampleFile(3));
  testing::SeeFile(taskFile);
  taskFile.Open();
  EXPECT_EQ(RemoveTask(taskFile, 2), Removal::Removed);
  EXPECT_EQ(ReadFile("MERKO.DAT"), RecordString(SampleRecord(1)) + RecordString(SampleRecord(3)));
  // The new file is the one remembered now: its numbers count.
  taskFile.Open();
  EXPECT_EQ(RemoveTask(taskFile, 3), Removal::NoSuchTask);
  taskFile.Open();
  EXPECT_EQ(RemoveTask(taskFile, 2), Removal::Removed);
  EXPECT_EQ(ReadFile("MERKO.DAT"), RecordString(SampleRecord(1)));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

// Only the file remembered loses a record. An append leaves it the same file; a file put in its
// place by a rename is another, even when the file system has given it the inode number the
// remembered one had before (it does so after two renames in a row); with none remembered, no
// file is the one.
TEST_F(TaskFileTest, RemovalTakesOnlyFromTheRememberedFile) {
  auto replaceTimes = [](int times) {
    return [times] {
      for (int i = 0; i < times; ++i) {
        WriteFile("other", SampleFile(3));
        std::filesystem::rename("other", "MERKO.DAT");
      }
    };
  };
  struct Case {
    const char* What;
    bool See;
    std::function<void()> Change;
    Removal Expected;
    std::string After;
  };
  const Case cases[] = {
      {"unchanged", true, [] {}, Removal::Removed, SampleFile(2)},
      {"appended", true,
       [] {
         std::ofstream out("MERKO.DAT", std::ios::binary | std::ios::app);
         out << RecordString(SampleRecord(4));
       },
       Removal::Removed, SampleFile(2) + RecordString(SampleRecord(4))},
      {"replaced once", true, replaceTimes(1), Removal::ListChanged, SampleFile(3)},
      {"replaced twice", true, replaceTimes(2), Removal::ListChanged, SampleFile(3)},
      {"replaced three times", true, replaceTimes(3), Removal::ListChanged, SampleFile(3)},
      {"none remembered", false, [] {}, Removal::ListChanged, SampleFile(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    RecordFile file(kTaskRecordSize);
    file.Assign("MERKO.Dat");
    WriteFile("MERKO.DAT", SampleFile(3));
    if (c.See) testing::SeeFile(file);
    c.Change();
    file.Open();
    ASSERT_EQ(TakeIoResult(), 0);
    EXPECT_EQ(RemoveTask(file, 3), c.Expected);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(ReadFile("MERKO.DAT") == c.After);
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

}  // namespace
}  // namespace merko
