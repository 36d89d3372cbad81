// The task file's own steps, without a console: appending, the list read page by page, loading
// one record and taking one out.

#include "store/task_file.h"

#include <gtest/gtest.h>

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile("MERKO.DAT", c.Before);
    EXPECT_EQ(AppendRecord(taskFile, Encode(SampleRecord(9))), 0);
    EXPECT_EQ(ReadFile("MERKO.DAT"),
              c.Before.substr(0, c.Before.size() / 694 * 694) + RecordString(SampleRecord(9)));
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
