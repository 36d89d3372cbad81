/*
 * Takes a copy of the terminal's cells, then writes the copy out as SVG text, so the picture no
 * longer depends on the session. ScreenSvg goes over the rows twice: first the background
 * rectangles, then the glyphs, because SVG paints later elements over earlier ones. Both passes
 * get their colours from StyleOf, whose indexes stay within the palette's 0 to 15. Columns and
 * rows count from 1, so pixel positions subtract 1 before they multiply by the cell size.
 */
#include "support/screen_svg.h"

#include <array>
#include <utility>

namespace merko::testing {
namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
// Distance from a cell's top to its text baseline: row 2 starts at y 16, so its glyphs stand on y
// 28.
constexpr int kBaseline = 12;

// The console's 16 colours, in the terminal's (ANSI) order.
constexpr std::array<const char*, 16> kPalette = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
};
constexpr int kDefaultForeground = 7;
constexpr int kDefaultBackground = 0;

// Palette index of a cell's colour; the default and colours beyond the 16 fall back.
int PaletteIndex(int colour, int fallback) {
  return colour >= 0 && colour <= 15 ? colour : fallback;
}

struct Style {
  int Foreground;
  int Background;
  bool Bold;
  bool Blink;
};

// Defaults are resolved before the swap, so a reversed cell in default colours becomes 0 on 7,
// black on light grey.
Style StyleOf(const TermCell& cell) {
  Style style{PaletteIndex(cell.Foreground, kDefaultForeground),
              PaletteIndex(cell.Background, kDefaultBackground), cell.Bold, cell.Blink};
  if (cell.Reverse) std::swap(style.Foreground, style.Background);
  return style;
}

// A glyph as XML character data; control characters, which XML cannot carry, become blanks.
void AppendEscaped(std::string& out, std::string_view glyph) {
  // An empty cell inside a run must still yield one character, or the glyphs after it would take
  // the wrong x positions.
  if (glyph.empty()) {
    out += ' ';
    return;
  }
  for (char c : glyph) {
    // Where char is signed, the bytes of a multi-byte UTF-8 glyph are negative and would pass for
    // control characters; as unsigned values they are 0x80 or more and go through unchanged.
    auto byte = static_cast<unsigned char>(c);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += ' ';
    } else {
      out += c;
    }
  }
}

bool IsBlank(const TermCell& cell) { return cell.Glyph.empty() || cell.Glyph == " "; }

std::string Number(int value) { return std::to_string(value); }

}  // namespace

ScreenCells CaptureScreen(const PtySession& session) {
  ScreenCells screen;
  screen.Columns = session.Columns();
  screen.Rows = session.Rows();
  screen.Cells.reserve(static_cast<std::size_t>(screen.Columns) *
                       static_cast<std::size_t>(screen.Rows));
  // Row by row, the order ScreenCells::At counts on: with 80 columns, column 3 of row 2 is at
  // index 80 + 2 = 82.
  for (int row = 1; row <= screen.Rows; ++row) {
    for (int column = 1; column <= screen.Columns; ++column) {
      screen.Cells.push_back(session.CellAt(column, row));
    }
  }
  return screen;
}

std::string ScreenSvg(const ScreenCells& screen, std::string_view title) {
  const int width = screen.Columns * kCellWidth;
  const int height = screen.Rows * kCellHeight;
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) + "\" height=\"" +
         Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " + Number(height) + "\">\n";
  out += "<title>";
  // Going byte by byte keeps multi-byte characters whole, since their bytes are appended unchanged
  // and in order.
  for (char c : title) AppendEscaped(out, std::string_view(&c, 1));
  out += "</title>\n";
  out +=
      "<style>text{font-family:'DejaVu Sans Mono',Consolas,Menlo,monospace;font-size:15px;"
      "white-space:pre}.b{font-weight:bold}.k{animation:k 1s step-end infinite}"
      "@keyframes k{50%{opacity:0}}</style>\n";

  for (int row = 1; row <= screen.Rows; ++row) {
    const int top = (row - 1) * kCellHeight;
    for (int first = 1; first <= screen.Columns;) {
      const int background = StyleOf(screen.At(first, row)).Background;
      int last = first;
      // Looks one cell ahead and stops at the last column, so At is not asked for a cell past the
      // row. A run over columns 1 to 3 gives x 0 and width 27.
      while (last < screen.Columns && StyleOf(screen.At(last + 1, row)).Background == background) {
        ++last;
      }
      out += "<rect x=\"" + Number((first - 1) * kCellWidth) + "\" y=\"" + Number(top) +
             "\" width=\"" + Number((last - first + 1) * kCellWidth) + "\" height=\"" +
             Number(kCellHeight) + "\" fill=\"" + kPalette[static_cast<std::size_t>(background)] +
             "\"/>\n";
      first = last + 1;
    }
  }

  for (int row = 1; row <= screen.Rows; ++row) {
    const int baseline = (row - 1) * kCellHeight + kBaseline;
    for (int first = 1; first <= screen.Columns;) {
      const Style style = StyleOf(screen.At(first, row));
      int last = first;
      while (last < screen.Columns) {
        Style next = StyleOf(screen.At(last + 1, row));
        // The background is not compared: the rectangles are already drawn, so one text may cross
        // several of them.
        if (next.Foreground != style.Foreground || next.Bold != style.Bold ||
            next.Blink != style.Blink) {
          break;
        }
        ++last;
      }
      // Blanks at either end of a run draw nothing.
      int from = first;
      // In a run of blanks only, `from` ends at last + 1, past `to`, and no text is written.
      int to = last;
      while (from <= to && IsBlank(screen.At(from, row))) ++from;
      while (to >= from && IsBlank(screen.At(to, row))) --to;
      if (from <= to) {
        std::string positions;
        // One x for each column, 18 27 36 for columns 3 to 5, holds the glyphs on the grid
        // whatever width the viewer's font has.
        for (int column = from; column <= to; ++column) {
          if (!positions.empty()) positions += ' ';
          positions += Number((column - 1) * kCellWidth);
        }
        out += "<text x=\"" + positions + "\" y=\"" + Number(baseline) + "\" fill=\"" +
               kPalette[static_cast<std::size_t>(style.Foreground)] + "\"";
        if (style.Bold || style.Blink) {
          out += " class=\"";
          out += style.Bold ? (style.Blink ? "b k" : "b") : "k";
          out += "\"";
        }
        out += " xml:space=\"preserve\">";
        for (int column = from; column <= to; ++column) {
          AppendEscaped(out, screen.At(column, row).Glyph);
        }
        out += "</text>\n";
      }
      // Continues after the whole run, not after `to`, so trimmed blanks are not looked at again.
      first = last + 1;
    }
  }
  out += "</svg>\n";
  return out;
}

}  // namespace merko::testing
