#pragma once
// The six-byte binary real in which every coefficient, solution value and factor is held, in
// memory and in the task file. Arithmetic happens in Extended (the x86 80-bit format); a value is
// rounded to six bytes only when it is stored.

#include <array>
#include <cstdint>
#include <limits>

namespace merko {

// The stored fraction's bits below the leading one: 40 significant bits in all.
inline constexpr int kFractionBits = 39;

using Extended = long double;

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "MERKO needs the x86 80-bit extended long double (64-bit significand, 15-bit "
              "exponent); this platform's long double is a different format");

struct Real6 {
  // Byte 0: biased exponent (0 means zero); bytes 1..5: 39-bit fraction, least significant byte
  // first; bit 7 of byte 5: sign.
  std::array<std::uint8_t, 6> Bytes{};

  // Exact load into extended precision.
  [[nodiscard]] Extended Value() const;
  [[nodiscard]] bool IsZero() const { return Bytes[0] == 0; }
  friend bool operator==(const Real6&, const Real6&) = default;
};

// Rounds value to six bytes (first dropped bit decides, half-way away from zero, flush to zero
// below 2^-128). Returns false, leaving out untouched, when the value is too large to be held
// (2^127 and above after rounding), is not a number or is infinite.
[[nodiscard]] bool StoreReal(Extended value, Real6& out);

// The binary exponent of a non-zero value: it lies in [2^e, 2^(e+1)).
[[nodiscard]] inline int BinaryExponent(const Real6& value) { return value.Bytes[0] - 129; }

// Convenience for constants and tests: the value rounded to six bytes; too large values give the
// largest magnitude with the right sign.
[[nodiscard]] Real6 ToReal6(Extended value);

}  // namespace merko
