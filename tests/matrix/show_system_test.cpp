#include "matrix/show_system.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "matrix/work_area.h"

namespace merko {
namespace {

using testing::FilledMatrix;
using testing::RowImage;
using testing::RowText;
using testing::WorkArea;

// Screen coordinates of the grid in the work window whose top-left is screen column 2, row 4.
int ScreenColumn(int windowColumn) { return windowColumn + 1; }
int ScreenRow(int windowRow) { return windowRow + 3; }

TEST(ShowSystemTest, TwoVariablesLayout) {
  WorkArea area;
  // Everything outside rows 1 to 2 and columns 1 to 3 holds 9 and must not show.
  Matrix m = FilledMatrix(9);
  m[1][1] = ToReal6(1.5L);
  m[1][2] = ToReal6(-0.5L);
  m[1][3] = ToReal6(1000);  // seven characters: fills the blank column behind its field
  m[2][1] = ToReal6(0);
  m[2][2] = ToReal6(12345.678L);  // eight: runs into the next field, which overwrites it
  m[2][3] = ToReal6(2);
  const Matrix before = m;

  ShowSystem(area.Con, m, 2);

  EXPECT_EQ(m, before);
  std::vector<std::string> expected(26, std::string(testing::kWorkWidth, ' '));
  expected[ScreenRow(2)] = RowImage().At(ScreenColumn(7), "Das lineare Gleichungssystem lautet:");
  expected[ScreenRow(4)] =
      RowImage().At(ScreenColumn(12), "x1").At(ScreenColumn(19), "x2").At(ScreenColumn(26), "b");
  expected[ScreenRow(6)] = RowImage()
                               .At(ScreenColumn(7), "1")
                               .At(ScreenColumn(9), "  1.50")
                               .At(ScreenColumn(16), " -0.50")
                               .At(ScreenColumn(23), "1000.00");
  expected[ScreenRow(7)] = RowImage()
                               .At(ScreenColumn(7), "2")
                               .At(ScreenColumn(9), "  0.00")
                               .At(ScreenColumn(16), "12345.6  2.00");
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(area.Row(row), expected[row]) << "screen row " << row;
  }
  area.ExpectFrameKept();
  // The cursor stays behind the last element.
  EXPECT_EQ(area.Con.CursorColumn(), 29);
  EXPECT_EQ(area.Con.CursorRow(), 7);
}

TEST(ShowSystemTest, NineVariablesLayoutReachesTheWindowsLastColumn) {
  WorkArea area;
  Matrix m = FilledMatrix(0);
  for (int i = 1; i <= 9; ++i) {
    for (int j = 1; j <= 10; ++j) {
      m[i][j] = ToReal6(i * 10 + j - 1);  // 10 .. 99: " ij.00" shows row and column
    }
  }
  m[1][10] = ToReal6(-1000);    // eight characters: continues on the next window row
  m[2][10] = ToReal6(1000);     // seven: ends in the window's last column
  m[9][10] = ToReal6(-0.004L);  // shown as "-0.00"

  ShowSystem(area.Con, m, 9);

  RowImage headings;
  for (int j = 1; j <= 9; ++j) {
    headings.At(ScreenColumn(7 * j + 5), "x" + std::to_string(j));
  }
  headings.At(ScreenColumn(75), "b");
  EXPECT_EQ(area.Row(ScreenRow(4)), headings.Text());
  EXPECT_EQ(area.Row(ScreenRow(2)),
            RowImage().At(ScreenColumn(7), "Das lineare Gleichungssystem lautet:").Text());

  for (int i = 1; i <= 9; ++i) {
    RowImage row;
    row.At(ScreenColumn(7), std::to_string(i));
    for (int j = 1; j <= 9; ++j) {
      row.At(ScreenColumn(7 * j + 2), " " + std::to_string(i * 10 + j - 1) + ".00");
    }
    std::string rhs = " " + std::to_string(i * 10 + 9) + ".00";
    if (i == 2) {
      rhs = "1000.00";
    } else if (i == 9) {
      rhs = " -0.00";
    }
    if (i != 1) {
      row.At(ScreenColumn(72), rhs);
    } else {
      row.At(ScreenColumn(72), "-1000.0");
    }
    if (i == 2) {
      // The last character of row 1's right-hand side, wrapped to the start of this row.
      row.At(ScreenColumn(1), "0");
    }
    EXPECT_EQ(area.Row(ScreenRow(i + 5)), row.Text()) << "equation " << i;
  }
  area.ExpectFrameKept();
}

TEST(ShowSystemTest, NoSystemOnlyShowsTheMessage) {
  for (std::int16_t n : std::initializer_list<std::int16_t>{1, 0, -1, -32768, 10, 32767}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    WorkArea area;
    std::string during;
    area.Term.OnWait = [&](const ScreenModel& screen, int) { during = RowText(screen, 25, 1, 79); };
    ShowSystem(area.Con, FilledMatrix(1), n);

    EXPECT_EQ(area.Term.Waits(), std::vector<int>{1500});
    EXPECT_EQ(during.substr(21, 36), " Bitte zuerst eine Matrix eingeben !");
    EXPECT_EQ(area.Term.Bells().size(), 2U);
    for (int row = 4; row <= 24; ++row) {
      EXPECT_EQ(area.Row(row), std::string(testing::kWorkWidth, '#')) << "row " << row;
    }
  }
}

}  // namespace
}  // namespace merko
