#include "store/task_record.h"

#include <gtest/gtest.h>

#include "numeric/real6.h"
#include "store/store_fixture.h"

namespace merko {
namespace {

using testing::SampleMatrix;

// A system of 2 variables under the title "abc": the bytes of every field where the file puts
// them, and nothing anywhere else.
TEST(TaskRecordTest, ExampleRecordByteForByte) {
  Matrix m{};
  m[1][1] = ToReal6(2);
  m[1][2] = ToReal6(-1);
  m[1][3] = ToReal6(0.5L);  // the first right-hand side
  m[2][1] = ToReal6(1);
  m[2][2] = ToReal6(3);
  m[2][3] = ToReal6(-7);
  TaskRecordBytes bytes = Encode(MakeTaskRecord(2, "abc", m));

  TaskRecordBytes expected{};
  expected[0] = 2;
  expected[1] = 3;
  expected[2] = 'a';
  expected[3] = 'b';
  expected[4] = 'c';
  auto place = [&](std::size_t offset, Real6 value) {
    for (std::size_t b = 0; b < 6; ++b) expected[offset + b] = value.Bytes[b];
  };
  place(106, m[1][1]);
  place(112, m[1][2]);
  place(118, m[1][3]);
  place(172, m[2][1]);
  place(178, m[2][2]);
  place(184, m[2][3]);
  EXPECT_EQ(bytes, expected);
  // The six bytes of 0.5 at 118..123 as the real type lays them out: exponent byte first, the
  // sign in bit 7 of the last byte.
  EXPECT_EQ(bytes[118], 0x80);
  EXPECT_EQ(bytes[123], 0x00);
  EXPECT_EQ(bytes[184], 0x83);  // -7 = -0.875 * 2^3
  EXPECT_EQ(bytes[189], 0xE0);  // sign and the first fraction bits
}

TEST(TaskRecordTest, RoundTripKeepsEveryElementAndTheWholeTitleField) {
  TaskRecord record;
  record.VarCount = 4;
  record.TitleLength = 5;
  for (std::size_t i = 0; i < kTitleCapacity; ++i) {
    record.Title[i] = static_cast<std::uint8_t>(200 + i);  // the bytes after the title too
  }
  record.Coeffs = SampleMatrix(7, 4);  // elements outside the system are not zero
  TaskRecordBytes bytes = Encode(record);
  TaskRecord back = Decode(bytes);
  EXPECT_EQ(back.VarCount, 4);
  EXPECT_EQ(back.TitleLength, 5);
  EXPECT_EQ(back.Title, record.Title);
  EXPECT_EQ(back.Coeffs, record.Coeffs);
  EXPECT_EQ(Encode(back), bytes);
  // Element (9, 10) is the last six bytes.
  for (std::size_t b = 0; b < 6; ++b) EXPECT_EQ(bytes[688 + b], record.Coeffs[9][10].Bytes[b]);
  EXPECT_EQ(bytes[34], record.Coeffs[0][0].Bytes[0]);
}

TEST(TaskRecordTest, MakingCutsTheTitleAndKeepsTheLowByteOfTheCount) {
  struct Case {
    std::string Title;
    std::int16_t VarCount;
    std::uint8_t Length;
    std::uint8_t Count;
  };
  const Case cases[] = {
      {std::string(40, 'x'), 3, 32, 3},
      {std::string(32, 'y'), 9, 32, 9},
      {"   ", 2, 3, 2},
      {"t", 0x0105, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    TaskRecord record = MakeTaskRecord(c.VarCount, c.Title, Matrix{});
    EXPECT_EQ(record.TitleLength, c.Length);
    EXPECT_EQ(record.VarCount, c.Count);
    EXPECT_EQ(TitleOf(record), c.Title.substr(0, c.Length));
  }
}

TEST(TaskRecordTest, LengthByteAboveTheFieldGivesTheWholeField) {
  TaskRecordBytes bytes{};
  bytes[1] = 255;
  for (std::size_t i = 0; i < kTitleCapacity; ++i)
    bytes[2 + i] = static_cast<std::uint8_t>('A' + i % 26);
  bytes[34] = 'Z';  // the first byte after the field is not part of the title
  std::string title = TitleOf(Decode(bytes));
  EXPECT_EQ(title.size(), kTitleCapacity);
  EXPECT_EQ(title.back(), 'F');
}

}  // namespace
}  // namespace merko
