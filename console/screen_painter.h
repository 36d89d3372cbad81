#pragma once
// Turns the screen model into the bytes a terminal needs to show it, sending only the cells that
// changed since the last frame, a cursor move only where the terminal's cursor is not already in
// place, and a colour change only where the attribute differs from the one in effect.
// Every cell goes out as the UTF-8 glyph of its CP437 code, so no text byte can reach the
// terminal as a control character.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "console/screen.h"

namespace merko {

// How the terminal is told things; the real ones come from terminfo.
struct TerminalCodes {
  // Cursor to 0-based row and column.
  std::function<std::string(int row, int column)> Move;
  // Everything needed to make `attribute` the one in effect, from any previous state.
  std::function<std::string(std::uint8_t attribute)> Attribute;
  // Blanks the whole terminal and puts the cursor at its top-left.
  std::string Clear;
};

// ANSI/ECMA-48 codes with 16 colours, as xterm and its kind understand them.
[[nodiscard]] TerminalCodes AnsiCodes();

class ScreenPainter {
 public:
  explicit ScreenPainter(TerminalCodes codes) : codes_(std::move(codes)) {}

  // The bytes that bring the terminal from the last frame to `screen`, cursor included. Of a model
  // the last frame showed too, only the cells it marks as changed are looked at: whoever clears
  // its marks (ScreenModel::ClearChanges) has a frame taken of it first.
  [[nodiscard]] std::string Frame(const ScreenModel& screen);
  // The terminal's contents are unknown (a resize, a note in between, a suspension): the next
  // frame clears it and draws every cell.
  void Forget() { valid_ = false; }

 private:
  TerminalCodes codes_;
  std::array<Cell, std::size_t{ScreenModel::kColumns} * ScreenModel::kRows> drawn_{};
  bool valid_ = false;
  // The model the last frame showed; its marks tell what has changed since.
  const ScreenModel* shown_ = nullptr;
  int pen_ = -1;  // attribute in effect on the terminal; -1 unknown
  int row_ = -1;  // terminal cursor, 1-based; -1 unknown
  int column_ = -1;
};

}  // namespace merko
