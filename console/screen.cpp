/*
 * Keeps the screen's cells in memory, with a window that bounds clearing, cursor moves, wrapping
 * and scrolling. Window and cursor are held in absolute 1-based coordinates, and one is subtracted
 * on each access to the array. Blanks and characters take the attribute current when they are
 * written.
 */
#include "console/screen.h"

namespace merko {

ScreenModel::ScreenModel(std::uint8_t startupAttribute) : attribute_(startupAttribute) {
  for (auto& row : cells_) row.fill(Cell{' ', startupAttribute});
}

// A window that does not fit changes nothing; a valid one homes the cursor but clears no cell.
void ScreenModel::SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || left > right || right > kColumns || top < 1 || top > bottom || bottom > kRows) {
    return;
  }
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cursorColumn_ = left;
  cursorRow_ = top;
}

void ScreenModel::Blank(int column, int row) {
  cells_[row - 1][column - 1] = Cell{' ', attribute_};
}

void ScreenModel::ClearWindow() {
  for (int row = top_; row <= bottom_; ++row) {
    for (int column = left_; column <= right_; ++column) Blank(column, row);
  }
  cursorColumn_ = left_;
  cursorRow_ = top_;
}

void ScreenModel::ClearToEol() {
  for (int column = cursorColumn_; column <= right_; ++column) Blank(column, cursorRow_);
}

void ScreenModel::MoveCursor(int column, int row) {
  // With the dialog window starting at (2, 4), position (50, 3) becomes cell (51, 6).
  int absColumn = left_ + column - 1;
  int absRow = top_ + row - 1;
  if (column < 1 || row < 1 || absColumn > right_ || absRow > bottom_) return;
  cursorColumn_ = absColumn;
  cursorRow_ = absRow;
}

void ScreenModel::LineFeed() {
  if (cursorRow_ < bottom_) {
    ++cursorRow_;
    return;
  }
  for (int row = top_; row < bottom_; ++row) {
    for (int column = left_; column <= right_; ++column) {
      // Index `row` is the line below, as the array counts from 0.
      cells_[row - 1][column - 1] = cells_[row][column - 1];
    }
  }
  for (int column = left_; column <= right_; ++column) Blank(column, bottom_);
}

void ScreenModel::Put(std::uint8_t code) {
  switch (code) {
    case 7: ++bells_; return;
    case 8:
      if (cursorColumn_ > left_) --cursorColumn_;
      return;
    case 13: cursorColumn_ = left_; return;
    case 10: LineFeed(); return;
    default: break;
  }
  cells_[cursorRow_ - 1][cursorColumn_ - 1] = Cell{code, attribute_};
  // Filling the last column wraps at once, so a character in the bottom right cell scrolls the
  // window.
  if (++cursorColumn_ > right_) {
    cursorColumn_ = left_;
    LineFeed();
  }
}

int ScreenModel::TakeBells() {
  int bells = bells_;
  bells_ = 0;
  return bells;
}

const Cell& ScreenModel::At(int column, int row) const {
  // Static, so that the returned reference stays valid.
  static const Cell kOutside{};
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return kOutside;
  return cells_[row - 1][column - 1];
}

}  // namespace merko
