/*
 * Drives ScreenModel directly, with no terminal behind it: codes go in one at a time through Put,
 * and the result is read back as row text, cells, cursor position and change marks. MoveCursor and
 * the plain cursor getters count from the window's corner, while At, RowText and the marks use
 * absolute screen positions; both start at 1. The first tests cover writing, window limits,
 * clearing and scrolling. The later ones cover the marks, which start out covering the whole
 * screen, so those tests call ClearChanges before the change they measure.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>

#include "support/scripted_terminal.h"
#include "support/table.h"

namespace merko {
namespace {

using testing::RowText;
using testing::RowTrace;

// Each char is one console code, not part of a UTF-8 sequence. The cast keeps codes above 127 from
// arriving as negative values where char is signed.
void PutText(ScreenModel& screen, const std::string& text) {
  for (char c : text) screen.Put(static_cast<std::uint8_t>(c));
}

// WantText needs one glyph for each window column, trailing blanks included, because the row is
// read from edge to edge: a window from 3 to 8 needs six.
struct WriteCase {
  const char* Name;
  int Left, Top, Right, Bottom;  // window
  int Column, Row;               // start, window-relative
  std::string Text;
  int WantColumn, WantRow;  // cursor afterwards, window-relative
  int CheckRow;             // absolute screen row to read
  std::string WantText;     // its text from the window's left to right edge
};

class ScreenWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ScreenWriteTest, WritesWrapsAndScrollsInsideTheWindow) {
  const WriteCase& c = GetParam();
  ScreenModel screen;
  screen.SetWindow(c.Left, c.Top, c.Right, c.Bottom);
  // The window has to be set first, since a move is checked against the window in force and
  // dropped if it falls outside.
  screen.MoveCursor(c.Column, c.Row);
  PutText(screen, c.Text);
  EXPECT_EQ(screen.CursorColumn(), c.WantColumn);
  EXPECT_EQ(screen.CursorRow(), c.WantRow);
  EXPECT_EQ(RowText(screen, c.CheckRow, c.Left, c.Right), c.WantText);
}

// In scroll_at_bottom, "abcd" fills row 2 of a 4 x 2 window; the wrap after 'd' scrolls it up to
// row 1 at once, so 'X' lands in column 1 of the emptied row 2 and the cursor ends at (2, 2). In
// backspace_stops_at_edge, the first two backspaces do nothing at column 1, and the third steps
// back onto 'b', which 'c' then overwrites.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenWriteTest,
    ::testing::Values(
        WriteCase{"plain", 1, 1, 10, 3, 1, 1, "abc", 4, 1, 1, "abc       "},
        WriteCase{"wrap_at_right_edge", 1, 1, 5, 3, 4, 1, "xyz", 2, 2, 2, "z    "},
        WriteCase{"last_column_wraps_at_once", 1, 1, 5, 3, 5, 1, "q", 1, 2, 1, "    q"},
        WriteCase{"backspace_stops_at_edge", 3, 1, 8, 2, 1, 1, "\b\bab\bc", 3, 1, 1, "ac    "},
        WriteCase{"carriage_return", 1, 1, 6, 2, 3, 1, "ab\rX", 2, 1, 1, "X ab  "},
        WriteCase{"line_feed_keeps_column", 1, 1, 6, 3, 3, 1, "a\nb", 5, 2, 2, "   b  "},
        WriteCase{"bell_does_not_move", 1, 1, 6, 2, 2, 1, "\a\ax", 3, 1, 1, " x    "},
        WriteCase{"scroll_at_bottom", 1, 1, 4, 2, 1, 2, "abcdX", 2, 2, 1, "abcd"},
        WriteCase{"one_row_window_scrolls_away", 1, 25, 79, 25, 1, 1, "abc\r\n", 1, 1, 25,
                  std::string(79, ' ')},
        WriteCase{"control_codes_are_glyphs", 1, 1, 4, 1, 1, 1, "\x01\x1a", 3, 1, 1,
                  "\u263A\u2192  "}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ScreenModel, SetWindowRejectsBadRectanglesAndKeepsTheOldOne) {
  ScreenModel screen;
  screen.SetWindow(2, 4, 79, 23);
  // Each rectangle breaks a single rule: left below 1, right above 80, left past right, top past
  // bottom, bottom below row 25. None has left 2 or bottom 23, so the two checks notice if one is
  // accepted.
  for (auto [l, t, r, b] :
       {std::array{0, 1, 80, 25}, std::array{1, 1, 81, 25}, std::array{5, 1, 4, 25},
        std::array{1, 6, 80, 5}, std::array{1, 1, 80, 26}}) {
    const RowTrace row(std::array{l, t, r, b});
    screen.SetWindow(l, t, r, b);
    EXPECT_EQ(screen.WindowLeft(), 2);
    EXPECT_EQ(screen.WindowBottom(), 23);
  }
}

TEST(ScreenModel, MoveCursorOutsideTheWindowIsIgnored) {
  ScreenModel screen;
  // This window is 78 columns by 20 rows, so the three later moves fail on column 79, row 21 and
  // column 0. A rejected move is dropped whole, not clamped, which leaves (5, 6): absolute column
  // 2 + 5 - 1 = 6, row 4 + 6 - 1 = 9.
  screen.SetWindow(2, 4, 79, 23);
  screen.MoveCursor(5, 6);
  screen.MoveCursor(79, 1);  // one column beyond the 78-column window
  screen.MoveCursor(1, 21);
  screen.MoveCursor(0, 1);
  EXPECT_EQ(screen.CursorColumn(), 5);
  EXPECT_EQ(screen.CursorRow(), 6);
  EXPECT_EQ(screen.AbsoluteCursorColumn(), 6);
  EXPECT_EQ(screen.AbsoluteCursorRow(), 9);
}

TEST(ScreenModel, ClearsUseTheCurrentAttributeAndStayInTheWindow) {
  ScreenModel screen;
  PutText(screen, std::string(std::size_t{80} * 3, '#'));
  screen.SetWindow(3, 2, 6, 2);
  screen.SetAttribute(120);
  // Window column 3 is absolute column 5, so ClearToEol blanks columns 5 and 6 and stops at the
  // window's edge. It leaves the cursor in place, whereas ClearWindow sends it home.
  screen.MoveCursor(3, 1);
  screen.ClearToEol();
  EXPECT_EQ(RowText(screen, 2, 1, 8), "####  ##");
  EXPECT_EQ(screen.At(5, 2).Attribute, 120);
  EXPECT_EQ(screen.At(7, 2).Attribute, 7);
  EXPECT_EQ(screen.CursorColumn(), 3);
  screen.ClearWindow();
  EXPECT_EQ(RowText(screen, 2, 1, 8), "##    ##");
  EXPECT_EQ(RowText(screen, 1, 1, 8), "########");
  EXPECT_EQ(RowText(screen, 3, 1, 8), "########");
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(ScreenModel, ScrollingMovesOnlyTheWindow) {
  ScreenModel screen;
  PutText(screen, std::string(std::size_t{80} * 3, '#'));
  screen.SetWindow(2, 1, 3, 3);
  screen.MoveCursor(1, 1);
  // The rows first read ab, cd, ef; writing 'f' wraps past the last cell and scrolls at once,
  // leaving cd, ef and a blank row.
  PutText(screen, "abcdef");  // fills the 2 x 3 window; the last character scrolls it
  EXPECT_EQ(RowText(screen, 1, 1, 4), "#cd#");
  EXPECT_EQ(RowText(screen, 2, 1, 4), "#ef#");
  EXPECT_EQ(RowText(screen, 3, 1, 4), "#  #");
}

TEST(ScreenModel, BellsAreCountedNotStored) {
  ScreenModel screen;
  PutText(screen, "\a\a");
  // Taking the count also resets it, hence 0 on the second call.
  EXPECT_EQ(screen.TakeBells(), 2);
  EXPECT_EQ(screen.TakeBells(), 0);
  EXPECT_EQ(screen.At(1, 1).Code, ' ');
}

// The model's marks as text, row by row: "6:3-11 7:2-2".
std::string Marks(const ScreenModel& screen) {
  std::string text;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    // Bit 0 stands for row 1, so the 25 rows fit in 32 bits.
    if ((screen.ChangedRows() & (std::uint32_t{1} << (row - 1))) == 0) continue;
    const ScreenModel::ColumnSpan span = screen.ChangedColumns(row);
    if (!text.empty()) text += ' ';
    text +=
        std::to_string(row) + ':' + std::to_string(span.First) + '-' + std::to_string(span.Last);
  }
  return text;
}

std::string WholeScreenMarks() {
  std::string text;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    if (row > 1) text += ' ';
    text += std::to_string(row) + ":1-80";
  }
  return text;
}

struct MarkCase {
  const char* Name;
  std::function<void(ScreenModel&)> Change;
  std::string Want;
};

TEST(ScreenModel, MarksExactlyTheCellsWritten) {
  // In the window (2, 4)-(79, 23) with the cursor at window column 5, row 3: absolute (6, 6).
  const MarkCase cases[] = {
      {"nothing_written",
       [](ScreenModel& s) {
         s.MoveCursor(10, 10);
         s.SetAttribute(120);
         // The cursor is in row 10 of 20, so the line feed only moves it; on the bottom row it
         // would scroll and mark the whole window.
         PutText(s, "\a\b\r\n");
         s.SetWindow(1, 1, 80, 25);
       },
       ""},
      {"one_character", [](ScreenModel& s) { s.Put('7'); }, "6:6-6"},
      // Written is marked, even where the cell held the same already.
      {"a_blank_over_a_blank", [](ScreenModel& s) { s.Put(' '); }, "6:6-6"},
      {"a_run", [](ScreenModel& s) { PutText(s, "abc"); }, "6:6-8"},
      {"two_places_in_one_row",
       [](ScreenModel& s) {
         // A row keeps one span, not a list: writes at absolute columns 11 and 3 give 3-11,
         // including the untouched cells between them.
         s.MoveCursor(10, 3);
         s.Put('x');
         s.MoveCursor(2, 3);
         s.Put('y');
       },
       "6:3-11"},
      {"wrap_at_the_right_edge",
       [](ScreenModel& s) {
         s.MoveCursor(77, 3);
         PutText(s, "xyz");
       },
       "6:78-79 7:2-2"},
      {"clear_to_end_of_line",
       [](ScreenModel& s) {
         s.MoveCursor(70, 3);
         s.ClearToEol();
       },
       "6:71-79"},
      {"clear_window",
       [](ScreenModel& s) {
         s.SetWindow(10, 2, 12, 3);
         s.ClearWindow();
       },
       "2:10-12 3:10-12"},
      {"scroll_by_the_last_cell",
       [](ScreenModel& s) {
         s.SetWindow(10, 2, 12, 3);
         s.MoveCursor(3, 2);
         s.Put('q');
       },
       "2:10-12 3:10-12"},
      {"scroll_by_a_line_feed",
       [](ScreenModel& s) {
         s.SetWindow(10, 2, 12, 3);
         s.MoveCursor(1, 2);
         s.Put('\n');
       },
       "2:10-12 3:10-12"},
  };
  for (const MarkCase& c : cases) {
    ScreenModel screen;
    screen.SetWindow(2, 4, 79, 23);
    screen.MoveCursor(5, 3);
    // Without this the marks of a new model would hide whatever the case adds.
    screen.ClearChanges();
    c.Change(screen);
    EXPECT_EQ(Marks(screen), c.Want) << c.Name;
  }
}

TEST(ScreenModel, NewAndCopiedModelsAreMarkedWhole) {
  ScreenModel screen;
  EXPECT_EQ(Marks(screen), WholeScreenMarks());
  screen.ClearChanges();
  EXPECT_EQ(Marks(screen), "");
  // The source has no marks here, so the copy cannot have inherited its full marks; the assignment
  // below is tested the same way.
  ScreenModel copy(screen);
  EXPECT_EQ(Marks(copy), WholeScreenMarks());
  copy.ClearChanges();
  copy = screen;
  EXPECT_EQ(Marks(copy), WholeScreenMarks());
}

bool Marked(const ScreenModel& screen, int column, int row) {
  if ((screen.ChangedRows() & (std::uint32_t{1} << (row - 1))) == 0) return false;
  const ScreenModel::ColumnSpan span = screen.ChangedColumns(row);
  return column >= span.First && column <= span.Last;
}

// Operations of every kind, drawn from a fixed seed; after each, every cell that differs from
// the screen as it stood when the marks were last cleared lies inside the marks.
TEST(ScreenModel, EveryCellThatChangesIsMarked) {
  std::minstd_rand random(1);
  auto in = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  ScreenModel screen;
  // The 2000th character scrolls the screen, so the run starts with row 25 blank.
  PutText(screen, std::string(std::size_t{80} * 25, '#'));
  screen.ClearChanges();
  std::array<std::array<Cell, ScreenModel::kColumns>, ScreenModel::kRows> shown{};
  auto show = [&] {
    for (int row = 1; row <= ScreenModel::kRows; ++row) shown[row - 1] = screen.Row(row);
  };
  show();
  for (int step = 0; step < 3000; ++step) {
    const int operation = in(0, 6);
    switch (operation) {
      // Many random rectangles have their edges reversed and are refused, so the previous window
      // stays in use.
      case 0: screen.SetWindow(in(1, 80), in(1, 25), in(1, 80), in(1, 25)); break;
      case 1: screen.MoveCursor(in(1, 80), in(1, 25)); break;
      case 2:
        for (int n = in(1, 100); n > 0; --n) screen.Put(static_cast<std::uint8_t>(in(0, 255)));
        (void)screen.TakeBells();
        break;
      case 3: screen.ClearWindow(); break;
      case 4: screen.ClearToEol(); break;
      case 5: screen.SetAttribute(static_cast<std::uint8_t>(in(0, 255))); break;
      default:
        // Marks and snapshot must restart together; otherwise cells changed since the older
        // snapshot would count as unmarked.
        screen.ClearChanges();
        show();
        break;
    }
    for (int row = 1; row <= ScreenModel::kRows; ++row) {
      if (screen.Row(row) == shown[row - 1]) continue;
      for (int column = 1; column <= ScreenModel::kColumns; ++column) {
        if (screen.At(column, row) == shown[row - 1][column - 1]) continue;
        // The check runs one way only: a marked cell may be unchanged, but a changed cell must be
        // marked.
        ASSERT_TRUE(Marked(screen, column, row))
            << "cell (" << column << ", " << row << ") changed unmarked at step " << step
            << ", operation " << operation;
      }
    }
  }
}

}  // namespace
}  // namespace merko
