// Typed integers of the status-line prompts: any bytes through ParseInteger.
//
// Properties: a refused text gives 0; an accepted integer lies within +-(2^31 - 1) and is what
// the C library reads from the digits behind the blanks, the sign and the "$"; a text is refused
// exactly when the library finds no digits, something behind them, or more than 2^31 - 1; and the
// accepted integer written back in decimal and in "$" hexadecimal is read as the same integer.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/parse_integer.h"
#include "fuzz/fuzz_check.h"

namespace {

using merko::fuzz::Check;

bool IsDigitOfBase(char c, int base) {
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// What the text should give, read with the C library: blanks, an optional sign, an optional "$",
// then one or more digits of the base and nothing else.
merko::ParsedInteger Reference(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return {};
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return {};
  for (std::size_t j = i; j < text.size(); ++j) {
    if (!IsDigitOfBase(text[j], base)) return {};
  }
  errno = 0;
  const unsigned long long magnitude = std::strtoull(text.c_str() + i, nullptr, base);
  if (errno == ERANGE || magnitude > INT32_MAX) return {};
  const auto value = static_cast<std::int32_t>(magnitude);
  return {negative ? -value : value, true};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  merko::fuzz::subject = text;
  const merko::ParsedInteger parsed = merko::ParseInteger(text);
  const merko::ParsedInteger expected = Reference(text);
  Check(parsed.Ok == expected.Ok, "refused exactly when the text is no integer up to 2^31 - 1");
  if (!parsed.Ok) {
    Check(parsed.Value == 0, "a refused text gives 0");
    return 0;
  }
  Check(parsed.Value >= -INT32_MAX && parsed.Value <= INT32_MAX,
        "an accepted integer lies within +-(2^31 - 1)");
  Check(parsed.Value == expected.Value, "the integer is the one the digits spell");

  const long long magnitude =
      parsed.Value < 0 ? -static_cast<long long>(parsed.Value) : parsed.Value;
  char decimal[32];
  char hexadecimal[32];
  std::snprintf(decimal, sizeof decimal, "%d", parsed.Value);
  std::snprintf(hexadecimal, sizeof hexadecimal, "%s$%llX", parsed.Value < 0 ? "-" : "", magnitude);
  for (const char* again : {decimal, hexadecimal}) {
    const merko::ParsedInteger back = merko::ParseInteger(again);
    Check(back.Ok && back.Value == parsed.Value, "an accepted integer reads back from its text",
          again);
  }
  return 0;
}
