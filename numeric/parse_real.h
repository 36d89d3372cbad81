#pragma once
// Conversion of a typed text into an extended-precision value.

#include <string_view>

#include "numeric/real6.h"

namespace merko {

struct ParsedReal {
  Extended Value = 0;
  int ErrorPosition = 0;  // 0: accepted; else the 1-based index of the first character not taken
};

[[nodiscard]] ParsedReal ParseReal(std::string_view text);

}  // namespace merko
