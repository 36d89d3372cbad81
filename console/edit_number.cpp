#include "console/edit_number.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/dialogs.h"
#include "numeric/parse_real.h"

namespace merko {

std::string CleanNumberText(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  std::size_t comma = text.find(',');
  if (comma != std::string::npos) {
    text[comma] = '.';
  }
  if (!text.empty() && text.front() == '.') {
    text.insert(text.begin(), '0');
  }
  return text;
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
