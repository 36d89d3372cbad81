#include "console/edit_number.h"

#include "console/cp437.h"
#include "console/dialogs.h"
#include "numeric/parse_real.h"

namespace merko {

std::string_view CleanNumberTextIn(std::string_view text, bool tabIsBlank, char* room) {
  // The first character of the room is kept free for the "0" before a leading point.
  char* end = room + 1;
  bool commaSeen = false;
  for (char c : text) {
    if (c == ' ' || (tabIsBlank && c == '\t')) continue;
    if (c == ',' && !commaSeen) {
      commaSeen = true;
      c = '.';
    }
    *end++ = c;
  }
  const auto length = static_cast<std::size_t>(end - room - 1);
  if (length > 0 && room[1] == '.') {
    room[0] = '0';
    return {room, length + 1};
  }
  return {room + 1, length};
}

std::string CleanNumberText(std::string_view text) {
  std::string room(text.size() + 1, '\0');
  return std::string(CleanNumberTextIn(text, false, room.data()));
}

void EditNumber(Console& console, int column, int row, int width, int decimals, Real6& value) {
  TextChannel& screen = console.Screen();
  for (;;) {
    console.MoveCursor(column, row);
    StatusColours(console);
    for (int i = 0; i < width; ++i) {
      WriteChar(screen, ' ', 0);
    }
    console.MoveCursor(column, row);
    std::string text = CleanNumberText(console.ReadLine(Console::kLineLimit));
    ParsedReal parsed = ParseReal(text);
    // A rejected text gives 0, which is stored like any value; a number beyond six bytes cannot
    // be stored at all and is refused like a typing error.
    bool stored = StoreReal(parsed.Value, value);
    if (parsed.ErrorPosition == 0 && stored) {
      break;
    }
    WriteChar(screen, cp437::kBell, 0);
    WriteChar(screen, cp437::kBell, 0);
  }
  console.MoveCursor(column, row);
  WriteReal(screen, value.Value(), width, decimals);
  NormalColours(console);
  console.ClearToEol();
}

}  // namespace merko
