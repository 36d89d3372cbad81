/*
 * Turns terminal output into pictures and counts what a change between two pictures would cost in
 * bytes, without building that stream. Output goes through Feed into libvterm, Snapshot copies the
 * resulting screen out, and LeanChange compares two such copies while its pen carries cursor and
 * colours on to the next pair. Answers libvterm produces during Feed gather in a string until
 * TakeReplies empties it. EchoScanner stands apart: it works on the raw bytes and keeps only its
 * parser state between chunks.
 */
#include "bench/terminal_mirror.h"

#include <vterm.h>

#include <algorithm>
#include <limits>

#include "console/utf8.h"

namespace merko::bench {
namespace {

// Counts decimal digits by dividing by ten; 0 still counts as one digit. Digits(80) divides once
// and gives 2.
std::size_t Digits(int value) {
  std::size_t n = 1;
  while (value >= 10) {
    value /= 10;
    ++n;
  }
  return n;
}

std::size_t Utf8Length(std::uint32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

// The default test comes first because libvterm marks a default colour with a flag beside its
// type, so it could also pass as an indexed colour.
int ColourIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;
}

// The length of one SGR parameter that selects a colour.
std::size_t ColourParameter(int index, bool foreground) {
  if (index == -1 || (index >= 0 && index < 8)) return 2;   // 39/49, 3n/4n
  if (index >= 8 && index < 16) return foreground ? 2 : 3;  // 9n, 10n
  // Five bytes for "38;5;" or "48;5;" plus the index: 196 gives 5 + 3 = 8.
  if (index >= 16) return 5 + Digits(index);                // 38;5;n
  return 16;                                                // 38;2;r;g;b at its longest
}

// Returns 0 when nothing differs, so equal attributes cost no sequence at all. Otherwise it adds
// ESC and [, the parameters, the semicolons between them and the final m. From the default pen to
// bold with foreground 1 that is 2 + (2 + 1) + 1 + 1 = 7, as in "ESC [ 31;1 m".
std::size_t SgrBytes(const MirrorCell& pen, const MirrorCell& cell) {
  std::size_t parameters = 0;
  std::size_t length = 0;
  auto add = [&](std::size_t n) {
    ++parameters;
    length += n;
  };
  if (cell.Foreground != pen.Foreground) add(ColourParameter(cell.Foreground, true));
  if (cell.Background != pen.Background) add(ColourParameter(cell.Background, false));
  // Switching on takes one digit (1, 5, 7), switching off two (22, 25, 27).
  if (cell.Bold != pen.Bold) add(cell.Bold ? 1 : 2);
  if (cell.Blink != pen.Blink) add(cell.Blink ? 1 : 2);
  if (cell.Reverse != pen.Reverse) add(cell.Reverse ? 1 : 2);
  if (parameters == 0) return 0;
  return 2 + length + (parameters - 1) + 1;
}

bool SameAttributes(const MirrorCell& a, const MirrorCell& b) {
  return a.Foreground == b.Foreground && a.Background == b.Background && a.Bold == b.Bold &&
         a.Blink == b.Blink && a.Reverse == b.Reverse;
}

// Picks the cheapest of a full address, a column address and rewriting the gap; the last two need
// a pen known to stand in this row. With the pen at column 10 and the target at column 12 of row
// 4, they cost 7, 5 and, for two ASCII glyphs, 2 bytes.
std::size_t AddressBytes(const LeanPen& pen, const Picture& after, int row, int column) {
  std::size_t best = 4 + Digits(row + 1) + Digits(column + 1);  // ESC [ r ; c H
  if (pen.Row != row || pen.Column < 0) return best;
  best = std::min(best, 3 + Digits(column + 1));  // ESC [ c G
  if (column > pen.Column) {
    // Writing the cells in between again costs their glyphs, when they share the pen's colours.
    std::size_t rewrite = 0;
    for (int c = pen.Column; c < column; ++c) {
      const MirrorCell& cell = after.At(row, c);
      if (!SameAttributes(cell, pen.Attributes)) {
        // One cell in other colours rules rewriting out: the maximum loses against the addresses
        // in std::min, and leaving the loop keeps it from overflowing.
        rewrite = std::numeric_limits<std::size_t>::max();
        break;
      }
      rewrite += Utf8Length(cell.Glyph);
    }
    best = std::min(best, rewrite);
  }
  return best;
}

}  // namespace

// Both pictures are indexed with the size of `after`, so `before` must have the same dimensions.
// Cells are visited in writing order, which lets neighbouring changes share one address: a second
// changed ASCII cell right behind the first, in the same colours, adds a single byte.
PictureChange LeanChange(const Picture& before, const Picture& after, LeanPen& pen) {
  PictureChange change;
  for (int row = 0; row < after.Rows; ++row) {
    for (int column = 0; column < after.Columns; ++column) {
      const MirrorCell& cell = after.At(row, column);
      if (cell == before.At(row, column)) continue;
      ++change.Cells;
      change.GlyphBytes += Utf8Length(cell.Glyph);
      if (pen.Row != row || pen.Column != column) {
        // Must be priced before the pen takes over the cell's attributes, since the gap would be
        // rewritten in the old colours.
        change.LeanBytes += AddressBytes(pen, after, row, column);
      }
      change.LeanBytes += SgrBytes(pen.Attributes, cell) + Utf8Length(cell.Glyph);
      pen.Attributes = cell;
      pen.Row = row;
      // Behind the last column the terminal waits to wrap: the next cell needs an address.
      pen.Column = column + 1 < after.Columns ? column + 1 : -1;
    }
  }
  // Also catches the pen left at column -1 by a write in the last column, and a cursor that moved
  // while no cell changed.
  if (pen.Row != after.CursorRow || pen.Column != after.CursorColumn) {
    change.LeanBytes += AddressBytes(pen, after, after.CursorRow, after.CursorColumn);
    pen.Row = after.CursorRow;
    pen.Column = after.CursorColumn;
  }
  return change;
}

// The 25 rows and 80 columns must match the defaults of Picture, which Snapshot uses as its loop
// bounds. The callback receives `this`, so the object must stay at its address, which the deleted
// copy operations ensure.
TerminalMirror::TerminalMirror() {
  vt_ = vterm_new(25, 80);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &TerminalMirror::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// Frees the screen too, as it belongs to the VTerm.
TerminalMirror::~TerminalMirror() { vterm_free(vt_); }

void TerminalMirror::OnOutput(const char* bytes, std::size_t length, void* user) {
  static_cast<TerminalMirror*>(user)->replies_.append(bytes, length);
}

// A sequence may be split between two calls, because libvterm keeps its parser state. Replies are
// appended while the bytes are being parsed, so they can be taken as soon as this returns.
void TerminalMirror::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

std::string TerminalMirror::TakeReplies() {
  std::string replies;
  replies.swap(replies_);
  return replies;
}

Picture TerminalMirror::Snapshot() const {
  Picture picture;
  picture.Cells.resize(static_cast<std::size_t>(picture.Rows) *
                       static_cast<std::size_t>(picture.Columns));
  for (int row = 0; row < picture.Rows; ++row) {
    for (int column = 0; column < picture.Columns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      MirrorCell& out =
          picture.Cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.Columns) +
                        static_cast<std::size_t>(column)];
      // A cell never written holds 0; mapping it to a blank makes it compare equal to a written
      // space. Only the first code point of a cell is kept.
      out.Glyph = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      out.Foreground = ColourIndex(cell.fg, true);
      out.Background = ColourIndex(cell.bg, false);
      out.Bold = cell.attrs.bold != 0;
      out.Blink = cell.attrs.blink != 0;
      out.Reverse = cell.attrs.reverse != 0;
    }
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
  picture.CursorRow = cursor.row;
  picture.CursorColumn = cursor.col;
  return picture;
}

// The result covers 80 cells, but has more than 80 bytes when glyphs need several bytes in UTF-8.
std::string TerminalMirror::RowText(int row) const {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    AppendUtf8(text, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
  }
  return text;
}

// Reads on to the end of the chunk even after a hit, so that the state is right for the next
// chunk. In "ESC [ 3 1 m m" with `wanted` 'm', the first m ends the sequence and only the second
// counts.
bool EchoScanner::Feed(std::string_view chunk, char wanted) {
  bool found = false;
  for (char ch : chunk) {
    auto c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::Ground:
        if (c == 0x1b) {
          state_ = State::Escape;
        } else if (c == static_cast<unsigned char>(wanted)) {
          found = true;
        }
        break;
      case State::Escape:
        if (c == '[') {
          state_ = State::Csi;
        } else if (c == ']' || c == 'P' || c == '_' || c == '^') {
          state_ = State::String;
        } else if (c >= 0x20 && c <= 0x2f) {
          // An intermediate byte ("ESC ( B"): the sequence ends with the next final byte.
        } else {
          state_ = State::Ground;
        }
        break;
      case State::Csi:
        // Parameter and intermediate bytes lie below 0x40, so they leave the state alone until the
        // final byte.
        if (c >= 0x40 && c <= 0x7e) state_ = State::Ground;
        break;
      case State::String:
        if (c == 0x07) state_ = State::Ground;
        if (c == 0x1b) state_ = State::StringEscape;
        break;
      // A string ends with BEL or with ESC and a backslash; after ESC, another byte leads back
      // into the string.
      case State::StringEscape: state_ = c == '\\' ? State::Ground : State::String; break;
    }
  }
  return found;
}

}  // namespace merko::bench
