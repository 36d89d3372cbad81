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

  // The cells written since the marks were last cleared, so that a frame need look at no other:
  // bit row - 1 of ChangedRows for each row with a cell written, and the columns from the first
  // to the last cell written in it. A cell written with what it held already is marked too. A
  // new model, and one copied, has every cell marked.
  struct ColumnSpan {
    int First;
    int Last;
  };
  [[nodiscard]] std::uint32_t ChangedRows() const { return marks_.Rows; }
  // Pre: the row's bit is set in ChangedRows.
  [[nodiscard]] ColumnSpan ChangedColumns(int row) const {
    return {marks_.First[row - 1], marks_.Last[row - 1]};
  }
  // Whoever shows the model has shown it as it is now.
  void ClearChanges() { marks_.Clear(); }

 private:
  // Copying marks everything: the copy is new to whoever shows it, whatever the original's marks.
  struct ChangeMarks {
    ChangeMarks() { MarkAll(); }
    ChangeMarks(const ChangeMarks& /*other*/) { MarkAll(); }
    ChangeMarks& operator=(const ChangeMarks& /*other*/) {
      MarkAll();
      return *this;
    }
    ~ChangeMarks() = default;
    void MarkAll();
    void Clear() { Rows = 0; }
    // Pre: 1 <= row <= kRows, 1 <= first <= last <= kColumns.
    void Mark(int row, int first, int last);

    std::uint32_t Rows = 0;
    std::array<std::uint8_t, kRows> First{};
    std::array<std::uint8_t, kRows> Last{};
  };
  static_assert(kRows <= 32 && kColumns <= 255);

  void LineFeed();
  void Blank(int column, int row);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  ChangeMarks marks_;
  int left_ = 1, top_ = 1, right_ = kColumns, bottom_ = kRows;
  int cursorColumn_ = 1, cursorRow_ = 1;  // absolute
  std::uint8_t attribute_;
  int bells_ = 0;
};

}  // namespace merko
