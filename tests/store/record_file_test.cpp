#include "store/record_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>

#include "store/store_fixture.h"

namespace merko {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override { (void)TakeIoResult(); }
  void TearDown() override { (void)TakeIoResult(); }
  testing::TempDir directory;
  RecordFile file{4};
};

TEST(IoCodeTest, SystemErrorsMapOntoTheProgramsCodes) {
  struct Case {
    int Error;
    bool Writing;
    int Code;
  };
  const Case cases[] = {
      {ENOENT, false, 2},  {ENOTDIR, false, 3}, {EMFILE, false, 4},  {ENFILE, false, 4},
      {EACCES, true, 5},   {EPERM, true, 5},    {ENOSPC, true, 101}, {EFBIG, true, 101},
      {EROFS, true, 150},  {EIO, false, 161},   {EIO, true, 160},    {EISDIR, false, 162},
      {EINVAL, true, 162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IoCodeFromErrno(c.Error, c.Writing), c.Code) << "errno " << c.Error;
  }
}

// Every spelling of a name reaches the same file on disk, whichever spelling the file has.
TEST_F(RecordFileTest, NamesAreMatchedWithoutRegardToCase) {
  WriteFile("merko.dat", "abcd");
  for (const char* name : {"MERKO.Dat", "MERKO.DAT", "merko.dat"}) {
    SCOPED_TRACE(name);
    file.Assign(name);
    EXPECT_EQ(file.ResolvedPath(), "merko.dat");
    file.Open();
    EXPECT_EQ(TakeIoResult(), 0);
    EXPECT_EQ(file.Count(), 1);
    file.Close();
  }
  // A file made anew is made under the name as given, and cutting an existing one does not make
  // a second.
  file.Assign("MERKO.TMP");
  file.Create();
  file.Close();
  file.Assign("Merko.Dat");
  file.Create();
  file.Close();
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(directory.Listing(), "MERKO.TMP merko.dat");
  EXPECT_EQ(ReadFile("merko.dat"), "");
}

TEST_F(RecordFileTest, TwoSpellingsOnDiskResolveToOneFileForEveryName) {
  WriteFile("merko.dat", "1111");
  WriteFile("MERKO.DAT", "2222");
  for (const char* name : {"MERKO.Dat", "merko.dat", "MERKO.DAT"}) {
    file.Assign(name);
    EXPECT_EQ(file.ResolvedPath(), "MERKO.DAT") << name;
  }
}

// Count and the end test disagree on a trailing partial record: the count leaves it out, the end
// test does not stop before it, and reading it fails with 100 without moving on.
TEST_F(RecordFileTest, TrailingPartialRecord) {
  WriteFile("DATA", "aaaabbbbcc");
  file.Assign("DATA");
  file.Open();
  EXPECT_EQ(file.Count(), 2);
  std::array<std::uint8_t, 20> block{};  // room for five records
  EXPECT_EQ(file.ReadRecords(block), 2u);
  EXPECT_EQ(file.Position(), 2);
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(TakeIoResult(), 0);
  std::array<std::uint8_t, 4> record{};
  file.Read(record);
  EXPECT_EQ(TakeIoResult(), 100);
  EXPECT_EQ(file.Position(), 2);
  EXPECT_EQ(file.ReadRecords(block), 0u);
  EXPECT_EQ(TakeIoResult(), 100);
  // A write at the record count puts a whole record over the partial one.
  file.Seek(file.Count());
  file.Write(std::array<std::uint8_t, 4>{'d', 'd', 'd', 'd'});
  EXPECT_TRUE(file.AtEnd());
  file.Close();
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(ReadFile("DATA"), "aaaabbbbdddd");
}

TEST_F(RecordFileTest, OperationsOnAClosedFileFailWith103) {
  std::array<std::uint8_t, 4> record{};
  const std::function<void()> operations[] = {
      [&] { file.Read(record); },
      [&] { file.Write(record); },
      [&] { file.Seek(1); },
      [&] { EXPECT_EQ(file.Position(), 0); },
      [&] { EXPECT_EQ(file.Count(), 0); },
      [&] { EXPECT_FALSE(file.AtEnd()); },
      [&] { file.Close(); },
      [&] { file.Flush(); },
      [&] { file.Truncate(0); },
  };
  int index = 0;
  for (const auto& operation : operations) {
    operation();
    EXPECT_EQ(TakeIoResult(), 103) << "operation " << index++;
  }
}

TEST_F(RecordFileTest, OpenOrCreateNeverCutsAnExistingFile) {
  WriteFile("merko.dat", "abcdefgh");
  file.Assign("MERKO.DAT");
  file.OpenOrCreate();
  EXPECT_EQ(file.Count(), 2);
  file.Close();
  std::filesystem::remove("merko.dat");
  file.OpenOrCreate();
  file.Close();
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

}  // namespace
}  // namespace merko
