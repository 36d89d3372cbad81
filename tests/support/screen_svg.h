#pragma once
// A picture of the terminal's screen as SVG: every cell in its colours on a fixed grid, for the
// README's picture of the program at work.

#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.h"

namespace merko::testing {

// The cells of a screen, row by row.
struct ScreenCells {
  int Columns = 0;
  int Rows = 0;
  std::vector<TermCell> Cells;  // Columns * Rows, row-major
  [[nodiscard]] const TermCell& At(int column, int row) const {
    return Cells[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(Columns) +
                 static_cast<std::size_t>(column - 1)];
  }
};

[[nodiscard]] ScreenCells CaptureScreen(const PtySession& session);

// One <rect> per run of cells with the same background in a row, one <text> per run of the same
// foreground, weight and blink, every glyph placed on its own column. The terminal's 16 colours
// are drawn in the console's palette; default colours as light grey on black.
[[nodiscard]] std::string ScreenSvg(const ScreenCells& screen, std::string_view title);

}  // namespace merko::testing
