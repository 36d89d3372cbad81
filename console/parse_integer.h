#pragma once
// Conversion of a typed line into an integer, as the status-line prompts read numbers.

#include <cstdint>
#include <string_view>

namespace merko {

struct ParsedInteger {
  std::int32_t Value = 0;
  bool Ok = false;
};

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits in either
// case; nothing may follow. Built in 32 bits: more than 2^31 - 1 is an error. On error the value
// is 0.
[[nodiscard]] ParsedInteger ParseInteger(std::string_view text);

}  // namespace merko
