// The screen model under any sequence of window, cursor, write, clear and attribute operations
// decoded from the bytes.
//
// Properties after every operation: the window is a rectangle inside 80 x 25 and the cursor lies
// inside it, the window-relative cursor agrees with the absolute one, no cell outside the window
// changes except through SetWindow (which changes none), a written character lands at the cursor
// in the current attribute, and every cell that changed is among the model's marks of changed
// cells. Writes outside the cells are left to the sanitizer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/screen.h"
#include "fuzz/fuzz_check.h"

namespace {

using merko::Cell;
using merko::ScreenModel;
using merko::fuzz::ByteReader;
using merko::fuzz::Check;

using Cells = std::array<std::array<Cell, ScreenModel::kColumns>, ScreenModel::kRows>;

// Row by row: At gives a reference into the model's own row of cells.
Cells Snapshot(const ScreenModel& screen) {
  Cells cells;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    std::memcpy(cells[row - 1].data(), &screen.At(1, row), sizeof cells[row - 1]);
  }
  return cells;
}

bool Inside(const ScreenModel& screen, int column, int row) {
  return column >= screen.WindowLeft() && column <= screen.WindowRight() &&
         row >= screen.WindowTop() && row <= screen.WindowBottom();
}

constexpr int kMaxOperations = 64;

// Coordinates around the screen's edges: from -2 to 83, so that every bound is crossed.
int Coordinate(ByteReader& in) { return in.InRange(-2, 83); }

void CheckState(const ScreenModel& screen, const Cells& before, const char* operation) {
  const std::string what = operation;
  Check(screen.WindowLeft() >= 1 && screen.WindowLeft() <= screen.WindowRight() &&
            screen.WindowRight() <= ScreenModel::kColumns && screen.WindowTop() >= 1 &&
            screen.WindowTop() <= screen.WindowBottom() &&
            screen.WindowBottom() <= ScreenModel::kRows,
        "the window lies inside 80 x 25", what);
  Check(Inside(screen, screen.AbsoluteCursorColumn(), screen.AbsoluteCursorRow()),
        "the cursor lies inside the window", what);
  Check(screen.CursorColumn() == screen.AbsoluteCursorColumn() - screen.WindowLeft() + 1 &&
            screen.CursorRow() == screen.AbsoluteCursorRow() - screen.WindowTop() + 1,
        "the window-relative cursor matches the absolute one", what);
  const Cells after = Snapshot(screen);
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    if (after[row - 1] == before[row - 1]) continue;
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      if (after[row - 1][column - 1] == before[row - 1][column - 1]) continue;
      Check(Inside(screen, column, row), "only cells inside the window change", what);
      const bool rowMarked = (screen.ChangedRows() & (std::uint32_t{1} << (row - 1))) != 0;
      Check(rowMarked && column >= screen.ChangedColumns(row).First &&
                column <= screen.ChangedColumns(row).Last,
            "a changed cell is marked", what);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  merko::fuzz::subject = {};
  ByteReader in(data, size);
  ScreenModel screen(in.Byte());
  // Enough operations to fill, scroll and re-window the screen many times over; more only slow
  // the search down.
  for (int operations = 0; operations < kMaxOperations && !in.Empty(); ++operations) {
    // Each operation's changes on their own, as though a frame had just been taken.
    screen.ClearChanges();
    const Cells before = Snapshot(screen);
    const char* operation = "";
    switch (in.Byte() % 7) {
      case 0: {
        operation = "SetWindow";
        const int left = Coordinate(in), top = Coordinate(in);
        const int right = Coordinate(in), bottom = Coordinate(in);
        screen.SetWindow(left, top, right, bottom);
        break;
      }
      case 1: {
        operation = "MoveCursor";
        const int column = Coordinate(in), row = Coordinate(in);
        const int oldColumn = screen.AbsoluteCursorColumn(), oldRow = screen.AbsoluteCursorRow();
        screen.MoveCursor(column, row);
        const int absColumn = screen.WindowLeft() + column - 1;
        const int absRow = screen.WindowTop() + row - 1;
        if (column >= 1 && row >= 1 && Inside(screen, absColumn, absRow)) {
          Check(screen.CursorColumn() == column && screen.CursorRow() == row,
                "a move inside the window goes there", operation);
        } else {
          Check(screen.AbsoluteCursorColumn() == oldColumn && screen.AbsoluteCursorRow() == oldRow,
                "a move outside the window is ignored", operation);
        }
        break;
      }
      case 2:
      case 3: {
        // A run of characters, control codes included.
        operation = "Put";
        for (int n = in.InRange(1, 120); n > 0 && !in.Empty(); --n) {
          const std::uint8_t code = in.Byte();
          const int column = screen.AbsoluteCursorColumn(), row = screen.AbsoluteCursorRow();
          const bool lastCell = column == screen.WindowRight() && row == screen.WindowBottom();
          screen.Put(code);
          if (code != 7 && code != 8 && code != 10 && code != 13) {
            // A write into the last cell scrolls the window, taking the character up one row.
            const int shownRow = lastCell && screen.WindowTop() < row ? row - 1 : row;
            if (!lastCell || screen.WindowTop() < row) {
              Check(screen.At(column, shownRow) == Cell{code, screen.Attribute()},
                    "a character lands at the cursor in the current attribute", operation);
            }
          }
        }
        (void)screen.TakeBells();
        break;
      }
      case 4:
        operation = "ClearWindow";
        screen.ClearWindow();
        for (int row = screen.WindowTop(); row <= screen.WindowBottom(); ++row) {
          for (int column = screen.WindowLeft(); column <= screen.WindowRight(); ++column) {
            Check(screen.At(column, row) == Cell{' ', screen.Attribute()},
                  "a cleared window is blank", operation);
          }
        }
        Check(screen.CursorColumn() == 1 && screen.CursorRow() == 1,
              "a cleared window has the cursor top-left", operation);
        break;
      case 5:
        operation = "ClearToEol";
        screen.ClearToEol();
        break;
      default:
        operation = "SetAttribute";
        screen.SetAttribute(in.Byte());
        break;
    }
    CheckState(screen, before, operation);
  }
  return 0;
}
