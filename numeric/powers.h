#pragma once
// Powers of two and ten in extended precision, formed by repeated squaring: the same result on
// every run (the library's powl gives no such promise across versions), and no maths library to
// load at start-up.

#include <array>
#include <cstdint>

#include "numeric/real6.h"

namespace merko {

// 10^0 to 10^27, the powers of ten that extended precision holds exactly; the squarings below
// give the same values.
inline constexpr int kExactPowersOfTen = 28;
inline constexpr std::array<Extended, kExactPowersOfTen> kPowersOfTen = [] {
  std::array<Extended, kExactPowersOfTen> powers{};
  Extended power = 1;
  for (Extended& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// 10^n for n >= 0: exact up to 10^27.
[[nodiscard]] Extended PowerOfTen(std::int64_t n);

// value * 10^k with one multiplication or division for every |k| up to 4900, so the common
// cases (".5" = 5 / 10, "1.5E2" = 15 * 10) are correctly rounded; a negative k divides, because
// no negative power of ten is exact. Larger |k| go in steps so that a huge power does not
// overflow on its own while the result would still be representable.
[[nodiscard]] Extended ScaledByTen(Extended value, std::int64_t k);

// 2^k, exactly, for any k of the extended range.
[[nodiscard]] Extended PowerOfTwo(int k);

}  // namespace merko
