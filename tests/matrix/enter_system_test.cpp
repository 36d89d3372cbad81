#include "matrix/enter_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "console/io_error.h"
#include "matrix/work_area.h"

namespace merko {
namespace {

using testing::FilledMatrix;
using testing::RowImage;
using testing::RowText;
using testing::WorkArea;

const std::string kCountPrompt = "Wie viele Variable hat Ihr System ? (0 oder 1 --> Menü) ";
const std::string kEntryHeading = "Geben Sie nun die (erweiterte) Matrix ein : ";

struct Position {
  int Column;
  int Row;
  friend bool operator==(const Position&, const Position&) = default;
};

// Types one value per field and notes where the cursor stood when each field was read.
void TypeFields(WorkArea& area, const std::vector<std::string>& values,
                std::vector<Position>& positions) {
  for (const std::string& value : values) {
    area.Term.Then([&area, &positions] {
      positions.push_back(
          {area.Screen().AbsoluteCursorColumn(), area.Screen().AbsoluteCursorRow()});
    });
    area.Term.Line(value);
  }
}

TEST(EnterSystemTest, TwoVariablesAskedRowByRowOnTheGrid) {
  WorkArea area;
  Matrix m = FilledMatrix(9);  // an earlier, larger system everywhere
  std::int16_t n = 7;
  std::string prompt;
  area.Term.Then([&] { prompt = RowText(area.Screen(), 25, 1, 79); });
  area.Term.Line("2");
  // The screen as the first field is read: the entry heading over the display's heading, the
  // column headings and equation numbers, the element fields blank.
  std::vector<std::string> atFirstField;
  area.Term.Then([&] {
    for (int row = 4; row <= 24; ++row) {
      atFirstField.push_back(area.Row(row));
    }
  });
  std::vector<Position> positions;
  TypeFields(area, {"1", "2", "3", "4,5", "-5", "6"}, positions);

  EnterSystem(area.Con, m, n);

  // 56 characters, right-aligned in a field of 68: from column 13.
  EXPECT_EQ(prompt.substr(0, 12), std::string(12, ' '));
  EXPECT_EQ(prompt.substr(12, kCountPrompt.size()), kCountPrompt);
  EXPECT_EQ(n, 2);
  // (i, j) at window column 7j + 2, row i + 5: screen column 7j + 3, row i + 8.
  const std::vector<Position> order = {{10, 9}, {17, 9}, {24, 9}, {10, 10}, {17, 10}, {24, 10}};
  EXPECT_EQ(positions, order);

  ASSERT_EQ(atFirstField.size(), 21U);
  std::vector<std::string> expected(21, std::string(testing::kWorkWidth, ' '));
  expected[5 - 4] = RowImage().At(8, kEntryHeading);
  expected[7 - 4] = RowImage().At(13, "x1").At(20, "x2").At(27, "b");
  expected[9 - 4] = RowImage().At(8, "1");
  expected[10 - 4] = RowImage().At(8, "2");
  EXPECT_EQ(atFirstField, expected);

  const long double typed[3][4] = {{0, 1, 2, 3}, {0, 4.5L, -5, 6}};
  for (int i = 1; i <= 9; ++i) {
    for (int j = 1; j <= 10; ++j) {
      long double want = (i <= 2 && j <= 3) ? typed[i - 1][j] : 0;
      EXPECT_EQ(m[i][j].Value(), want) << "element (" << i << ", " << j << ")";
    }
  }
  for (int k = 0; k <= 9; ++k) {
    EXPECT_EQ(m[0][k].Value(), 9) << "row 0 is not the command's";
    EXPECT_EQ(m[k][0].Value(), 9) << "column 0 is not the command's";
  }
  EXPECT_EQ(m[0][10].Value(), 9);

  // Each accepted value stays in the status colours where it was typed.
  EXPECT_EQ(area.Row(10),
            RowImage().At(8, "2").At(10, "  4.50").At(17, " -5.00").At(24, "  6.00").Text());
  std::vector<std::uint8_t> attributes = testing::RowAttributes(area.Screen(), 10, 10, 79);
  for (int column = 10; column <= 79; ++column) {
    // The column between two fields was blanked by the ClearToEol of the field before it.
    bool inField = column <= 29 && (column - 10) % 7 < 6;
    EXPECT_EQ(attributes[static_cast<std::size_t>(column - 10)], inField ? 120 : 7)
        << "column " << column;
  }
  area.ExpectFrameKept();

  // The tone that says the matrix is complete: 400 Hz for 300 ms.
  ASSERT_EQ(area.Term.Tones().size(), 1U);
  EXPECT_EQ(area.Term.Tones()[0].Hz, 400);
  EXPECT_EQ(area.Term.Tones()[0].At, area.Term.Now() - 300);
  EXPECT_EQ(area.Term.Waits().back(), 300);
  EXPECT_EQ(area.Term.KeysLeft(), 0U);
}

TEST(EnterSystemTest, NineVariablesBlankTheWholeFieldRectangleAndEndAtTheLastField) {
  WorkArea area;
  Matrix m = FilledMatrix(0);
  std::int16_t n = 0;
  area.Term.Line("9");
  std::vector<std::string> atFirstField;
  area.Term.Then([&] {
    for (int row = 9; row <= 18; ++row) {
      atFirstField.push_back(RowText(area.Screen(), row, 10, 79));
    }
  });
  std::vector<Position> positions;
  std::vector<std::string> values;
  for (int k = 1; k <= 90; ++k) {
    values.push_back(std::to_string(k));
  }
  TypeFields(area, values, positions);

  EnterSystem(area.Con, m, n);

  EXPECT_EQ(atFirstField, std::vector<std::string>(10, std::string(70, ' ')));
  ASSERT_EQ(positions.size(), 90U);
  EXPECT_EQ(positions.back(), (Position{73, 17}));  // window column 72, row 14
  EXPECT_EQ(m[9][10].Value(), 90);
  EXPECT_EQ(m[1][10].Value(), 10);
  EXPECT_EQ(m[2][1].Value(), 11);
  area.ExpectFrameKept();
}

TEST(EnterSystemTest, ZeroOrOneVariablesLeaveABlankAreaAndAClearedMatrix) {
  for (std::string answer : {"0", "1"}) {
    SCOPED_TRACE("answer " + answer);
    WorkArea area;
    Matrix m = FilledMatrix(5);
    std::int16_t n = 4;
    area.Term.Line(answer);

    EnterSystem(area.Con, m, n);

    EXPECT_EQ(n, std::stoi(answer));
    for (int row = 4; row <= 24; ++row) {
      EXPECT_EQ(area.Row(row), std::string(testing::kWorkWidth, ' ')) << "row " << row;
    }
    for (int i = 0; i <= 9; ++i) {
      for (int j = 0; j <= 10; ++j) {
        bool cleared = i >= 1 && j >= 1;
        EXPECT_EQ(m[i][j].Value(), cleared ? 0 : 5) << "element (" << i << ", " << j << ")";
      }
    }
    EXPECT_TRUE(area.Term.Tones().empty());
    EXPECT_EQ(area.Term.KeysLeft(), 0U);
    area.ExpectFrameKept();
  }
}

TEST(EnterSystemTest, OutputErrorAtTheEntryHeadingStopsTheProgram) {
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the stop's report goes to standard output
        alarm(20);   // a missed stop would leave the fields reading nothing, for ever
        WorkArea area;
        Matrix m = FilledMatrix(0);
        std::int16_t n = 0;
        area.Term.Type("2").Then([] { SetIoError(160); }).Return();
        EnterSystem(area.Con, m, n);
      },
      ::testing::ExitedWithCode(160), "Runtime error 160 at 0003:0010\\.");
}

}  // namespace
}  // namespace merko
