/*
 * Translates the text one byte at a time.
 */
#include "console/printable_text.h"

#include <cstdint>

#include "console/cp437.h"

namespace merko {

std::string PrintableText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    // Unsigned, since a negative char would pass the test below as a control code.
    auto code = static_cast<std::uint8_t>(c);
    if (code < 32) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(code));
    }
  }
  return out;
}

}  // namespace merko
