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

struct StoredReal {
  int ErrorPosition = 0;  // as ParsedReal's
  bool Stored = false;    // the accepted value has six bytes and is in `out`
};

// ParseReal and then StoreReal of an accepted value in one call, so that a reader of many values
// does not hand each extended value on through memory; `out` is left as it was unless stored.
[[nodiscard]] StoredReal ParseStoredReal(std::string_view text, Real6& out);

}  // namespace merko
