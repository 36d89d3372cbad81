/*
 * Scans the text once from left to right, every part optional but the digits, and gives up with a
 * zero, not-Ok result at the first character that does not fit.
 */
#include "console/parse_integer.h"

namespace merko {

ParsedInteger ParseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return {};
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return {};
    }
    magnitude = magnitude * base + digit;
    // Tested after every digit, so the 64-bit magnitude cannot overflow; -2147483648 fails too,
    // its magnitude being one too large.
    if (magnitude > INT32_MAX) return {};
  }
  auto value = static_cast<std::int32_t>(magnitude);
  return {negative ? -value : value, true};
}

}  // namespace merko
