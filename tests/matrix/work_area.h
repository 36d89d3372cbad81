#pragma once
// A console as the menu hands it to a command: frame columns at both sides, the work area full of
// '#' so that every blanked cell shows, the menu's work window (columns 2 to 79, rows 4 to 24) and
// the normal attribute.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/console.h"
#include "numeric/matrix.h"
#include "support/scripted_terminal.h"

namespace merko::testing {

inline constexpr int kWorkWidth = 78;  // screen columns 2 to 79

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

// An image of screen columns 2 to 79 of one row, built by placing texts at screen columns.
class RowImage {
 public:
  explicit RowImage(char fill = ' ') : text_(kWorkWidth, fill) {}
  RowImage& At(int screenColumn, std::string_view text) {
    text_.replace(static_cast<std::size_t>(screenColumn - 2), text.size(), text);
    return *this;
  }
  [[nodiscard]] const std::string& Text() const { return text_; }
  operator const std::string&() const { return text_; }  // NOLINT: reads as a row in checks

 private:
  std::string text_;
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
