/*
 * Applies the console's window, cursor and scroll rules to the cell grid and records which cells
 * each change touches. Positions are kept absolute and 1-based, so array indexes subtract one.
 * Blank writes a cell without marking it, so its callers mark the span they cleared; Put marks its
 * own cell and hands line ends to LineFeed.
 */
#include "console/screen.h"

#include <algorithm>

namespace merko {

void ScreenModel::ChangeMarks::MarkAll() {
  Rows = (std::uint32_t{1} << kRows) - 1;
  First.fill(1);
  Last.fill(kColumns);
}

void ScreenModel::ChangeMarks::Mark(int row, int first, int last) {
  const std::uint32_t bit = std::uint32_t{1} << (row - 1);
  auto& from = First[static_cast<std::size_t>(row - 1)];
  auto& to = Last[static_cast<std::size_t>(row - 1)];
  // Clear resets only Rows, so with the bit off First and Last are stale and must be replaced, not
  // widened.
  if ((Rows & bit) == 0) {
    Rows |= bit;
    from = static_cast<std::uint8_t>(first);
    to = static_cast<std::uint8_t>(last);
    return;
  }
  // One range per row: writes at columns 3 and 70 mark 3 to 70, with the untouched cells between.
  from = static_cast<std::uint8_t>(std::min<int>(from, first));
  to = static_cast<std::uint8_t>(std::max<int>(to, last));
}

ScreenModel::ScreenModel(std::uint8_t startupAttribute) : attribute_(startupAttribute) {
  for (auto& row : cells_) row.fill(Cell{' ', startupAttribute});
}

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
    marks_.Mark(row, left_, right_);
  }
  cursorColumn_ = left_;
  cursorRow_ = top_;
}

void ScreenModel::ClearToEol() {
  for (int column = cursorColumn_; column <= right_; ++column) Blank(column, cursorRow_);
  marks_.Mark(cursorRow_, cursorColumn_, right_);
}

void ScreenModel::MoveCursor(int column, int row) {
  // With the window's left edge at 10, column 5 becomes absolute column 14.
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
  // Index row is the line below row, so going from the top down copies each line before it is
  // overwritten.
  for (int row = top_; row < bottom_; ++row) {
    for (int column = left_; column <= right_; ++column) {
      cells_[row - 1][column - 1] = cells_[row][column - 1];
    }
    marks_.Mark(row, left_, right_);
  }
  for (int column = left_; column <= right_; ++column) Blank(column, bottom_);
  marks_.Mark(bottom_, left_, right_);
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
  marks_.Mark(cursorRow_, cursorColumn_, cursorColumn_);
  // The wrap comes at once: a character in the window's bottom right cell already scrolls it.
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
  // Static, because the returned reference must outlive the call.
  static const Cell kOutside{};
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return kOutside;
  return cells_[row - 1][column - 1];
}

}  // namespace merko
