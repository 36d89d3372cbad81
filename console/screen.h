#pragma once
// The 80 x 25 text screen as a pure model: cells of a CP437 code and an attribute byte, the
// current window, the cursor and the current attribute, with the console's write, wrap and
// scroll rules. Nothing here knows a terminal.

#include <array>
#include <cstdint>

#include "console/attributes.h"

namespace merko {

struct Cell {
  std::uint8_t Code = ' ';
  std::uint8_t Attribute = kNormalAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class ScreenModel {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  explicit ScreenModel(std::uint8_t startupAttribute = kNormalAttribute);

  // Absolute, 1-based; ignored unless 1 <= left <= right <= 80 and 1 <= top <= bottom <= 25.
  // Moves the cursor to the window's top-left.
  void SetWindow(int left, int top, int right, int bottom);
  // Blanks the window in the current attribute; cursor to (1,1).
  void ClearWindow();
  // Blanks from the cursor to the window's right edge; the cursor stays.
  void ClearToEol();
  // Window-relative, 1-based; ignored outside the window.
  void MoveCursor(int column, int row);
  [[nodiscard]] int CursorColumn() const { return cursorColumn_ - left_ + 1; }
  [[nodiscard]] int CursorRow() const { return cursorRow_ - top_ + 1; }

  // Writes one character at the cursor: 7 rings the bell (counted, see TakeBells), 8 moves one
  // column left (not past the window edge), 13 to column 1, 10 one line down; any other code is
  // stored with the current attribute. Past the right edge the cursor goes to column 1 of the next
  // line, and below the bottom line the window scrolls up one line.
  void Put(std::uint8_t code);

  void SetAttribute(std::uint8_t attribute) { attribute_ = attribute; }
  [[nodiscard]] std::uint8_t Attribute() const { return attribute_; }

  // Bells rung since the last call.
  int TakeBells();

  // Absolute, 1-based cell access for drawing and tests; out-of-range positions give a blank.
  [[nodiscard]] const Cell& At(int column, int row) const;
  // One whole row, 1-based, for a painter that compares rows at once.
  // Pre: 1 <= row <= kRows.
  [[nodiscard]] const std::array<Cell, kColumns>& Row(int row) const { return cells_[row - 1]; }
  [[nodiscard]] int AbsoluteCursorColumn() const { return cursorColumn_; }
  [[nodiscard]] int AbsoluteCursorRow() const { return cursorRow_; }
  [[nodiscard]] int WindowLeft() const { return left_; }
  [[nodiscard]] int WindowTop() const { return top_; }
  [[nodiscard]] int WindowRight() const { return right_; }
  [[nodiscard]] int WindowBottom() const { return bottom_; }

 private:
  void LineFeed();
  void Blank(int column, int row);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int left_ = 1, top_ = 1, right_ = kColumns, bottom_ = kRows;
  int cursorColumn_ = 1, cursorRow_ = 1;  // absolute
  std::uint8_t attribute_;
  int bells_ = 0;
};

}  // namespace merko
