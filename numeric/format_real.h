#pragma once
// Fixed-point text of a real value, as every screen and report shows numbers.

#include <string>

#include "numeric/real6.h"

namespace merko {

// The most decimals a value is written with; more count as this many.
inline constexpr int kMaxDecimals = 18;

// The value in fixed notation with `decimals` decimals (above kMaxDecimals counts as kMaxDecimals),
// right-aligned by leading blanks in a field of at least `width` characters; magnitudes of 10^36
// and more in the scientific form. The text is plain ASCII.
[[nodiscard]] std::string FormatReal(Extended value, int width, int decimals);

}  // namespace merko
