#pragma once
// Powers of two and ten in extended precision, formed by repeated squaring: the same result on
// every run (the library's powl gives no such promise across versions), and no maths library to
// load at start-up.

#include <array>
#include <cstddef>
#include <cstdint>

#include "numeric/real6.h"

namespace merko {

// base^0 to base^(N - 1), for the tables made at compile time. An unsigned T may wrap past its
// last entry; no entry wraps where the caller sized N for it.
template <typename T, std::size_t N>
constexpr std::array<T, N> PowersOf(T base) {
  std::array<T, N> powers{};
  T power = 1;
  for (T& p : powers) {
    p = power;
    power *= base;
  }
  return powers;
}

// 10^0 to 10^27, the powers of ten that extended precision holds exactly; the squarings below
// give the same values.
inline constexpr int kExactPowersOfTen = 28;
inline constexpr std::array<Extended, kExactPowersOfTen> kPowersOfTen =
    PowersOf<Extended, kExactPowersOfTen>(10);

// 10^n for n >= 0: exact up to 10^27.
[[nodiscard]] Extended PowerOfTen(std::int64_t n);

// ScaledByTen for any k; the powers of 10^28 and beyond are formed by squaring.
[[nodiscard]] Extended ScaledByTenInSteps(Extended value, std::int64_t k);

// value * 10^k with one multiplication or division for every |k| up to 4900, so the common
// cases (".5" = 5 / 10, "1.5E2" = 15 * 10) are correctly rounded; a negative k divides, because
// no negative power of ten is exact. Larger |k| go in steps so that a huge power does not
// overflow on its own while the result would still be representable. The exact powers come from
// the table without a call: every value the entry field reads is scaled here.
[[nodiscard]] inline Extended ScaledByTen(Extended value, std::int64_t k) {
  if (k >= 0 && k < kExactPowersOfTen) return value * kPowersOfTen[static_cast<std::size_t>(k)];
  if (k < 0 && -k < kExactPowersOfTen) return value / kPowersOfTen[static_cast<std::size_t>(-k)];
  return ScaledByTenInSteps(value, k);
}

// 2^k, exactly, for any k of the extended range.
[[nodiscard]] Extended PowerOfTwo(int k);

}  // namespace merko
