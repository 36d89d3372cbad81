#pragma once
// A console as the menu hands it to a command: frame columns at both sides, the work area full of
// '#' so that every blanked cell shows, the menu's work window (columns 2 to 79, rows 4 to 24) and
// the normal attribute.

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "numeric/matrix.h"
#include "support/row_image.h"
#include "support/scripted_terminal.h"

namespace merko::testing {

struct WorkArea {
  ScriptedTerminal Term;
  Console Con{Term};

  WorkArea() {
    Con.MoveCursor(1, 4);
    for (int row = 4; row <= 24; ++row) {
      Con.Put("\xBA" + std::string(kWorkWidth, '#') + "\xBA");
    }
    Con.SetWindow(2, 4, 79, 24);
  }

  [[nodiscard]] const ScreenModel& Screen() const { return Con.Model(); }

  // Screen columns 2 to 79 of a screen row.
  [[nodiscard]] std::string Row(int screenRow) const {
    return RowText(Con.Model(), screenRow, 2, 79);
  }

  void ExpectFrameKept() const {
    for (int row = 4; row <= 24; ++row) {
      EXPECT_EQ(RowText(Con.Model(), row, 1, 1), "║") << "row " << row;
      EXPECT_EQ(RowText(Con.Model(), row, 80, 80), "║") << "row " << row;
    }
  }
};

// A matrix with every element, row 0 and column 0 included, set to `value`.
inline Matrix FilledMatrix(long double value) {
  Matrix m;
  for (auto& row : m) {
    for (auto& element : row) {
      element = ToReal6(value);
    }
  }
  return m;
}

}  // namespace merko::testing
