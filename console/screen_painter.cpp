#include "console/screen_painter.h"

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#include "console/attributes.h"
#include "console/cp437.h"
#include "console/utf8.h"

namespace merko {
namespace {

// The console's colour order (blue is 1, red 4) is not the terminal's (red 1, blue 4).
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// Rows of cells are compared as bytes: two cells are equal exactly when their bytes are.
static_assert(std::has_unique_object_representations_v<Cell>);

}  // namespace

TerminalCodes AnsiCodes() {
  TerminalCodes codes;
  codes.Move = [](int row, int column) {
    std::string cup = "\x1b[";
    cup += std::to_string(row + 1);
    cup += ';';
    cup += std::to_string(column + 1);
    cup += 'H';
    return cup;
  };
  codes.Attribute = [](std::uint8_t attribute) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    std::string sgr = "\x1b[0;";
    sgr += std::to_string((fg >= 8 ? 90 : 30) + kAnsiColour[fg & 7]);
    sgr += ';';
    sgr += std::to_string(40 + kAnsiColour[bg]);
    if ((attribute & 0x80) != 0) sgr += ";5";
    sgr += 'm';
    return sgr;
  };
  codes.Clear = "\x1b[H\x1b[2J";
  return codes;
}

std::string ScreenPainter::Frame(const ScreenModel& screen) {
  std::string out;
  // Marks are a model's own: another model's, or those of the first frame on a cleared
  // terminal, say nothing of what stands drawn, so every cell is looked at.
  const bool everyCell = !valid_ || &screen != shown_;
  if (!valid_) {
    // Cleared in the start-up attribute; only the cells that differ from a blank are drawn.
    out += codes_.Attribute(kNormalAttribute);
    out += codes_.Clear;
    drawn_.fill(Cell{' ', kNormalAttribute});
    valid_ = true;
    pen_ = kNormalAttribute;
    row_ = 1;
    column_ = 1;
  }
  shown_ = &screen;
  constexpr std::uint32_t kEveryRow = (std::uint32_t{1} << ScreenModel::kRows) - 1;
  // A key's echo writes one cell: only the cells written since the last frame are looked at, so
  // that the echo's write follows its key at once.
  for (std::uint32_t rows = everyCell ? kEveryRow : screen.ChangedRows(); rows != 0;
       rows &= rows - 1) {
    const int row = std::countr_zero(rows) + 1;
    const ScreenModel::ColumnSpan span =
        everyCell ? ScreenModel::ColumnSpan{1, ScreenModel::kColumns} : screen.ChangedColumns(row);
    const Cell* const cells = screen.Row(row).data();
    Cell* const drawnRow = &drawn_[static_cast<std::size_t>(row - 1) * ScreenModel::kColumns];
    const int first = span.First - 1;
    const int width = span.Last - first;
    if (std::memcmp(drawnRow + first, cells + first,
                    static_cast<std::size_t>(width) * sizeof(Cell)) == 0) {
      continue;
    }
    for (int column = span.First; column <= span.Last; ++column) {
      const Cell& cell = cells[column - 1];
      Cell& drawn = drawnRow[column - 1];
      if (drawn == cell) continue;
      drawn = cell;
      if (row != row_ || column != column_) out += codes_.Move(row - 1, column - 1);
      if (cell.Attribute != pen_) {
        out += codes_.Attribute(cell.Attribute);
        pen_ = cell.Attribute;
      }
      AppendUtf8(out, Cp437ToUnicode(cell.Code));
      row_ = row;
      // After the last column terminals differ in where the cursor stands.
      column_ = column < ScreenModel::kColumns ? column + 1 : -1;
    }
  }
  int row = screen.AbsoluteCursorRow();
  int column = screen.AbsoluteCursorColumn();
  if (row != row_ || column != column_) {
    out += codes_.Move(row - 1, column - 1);
    row_ = row;
    column_ = column;
  }
  return out;
}

}  // namespace merko
