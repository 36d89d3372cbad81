#include "numeric/powers.h"

namespace merko {
namespace {

// The largest power of ten scaled in one step; 10^4900 is still a finite extended value.
constexpr std::int64_t kMaxScaleStep = 4900;

// base^n for n >= 0; the square is formed only while a bit of n is left, so that it never
// overflows on its own.
Extended Power(Extended base, std::uint64_t n) {
  Extended result = 1;
  Extended square = base;
  while (n > 0) {
    if ((n & 1U) != 0) result *= square;
    n >>= 1;
    if (n > 0) square *= square;
  }
  return result;
}

}  // namespace

Extended PowerOfTen(std::int64_t n) {
  if (n < kExactPowersOfTen) return n > 0 ? kPowersOfTen[static_cast<std::size_t>(n)] : 1;
  return Power(10, static_cast<std::uint64_t>(n));
}

Extended ScaledByTenInSteps(Extended value, std::int64_t k) {
  while (k > 0) {
    const std::int64_t step = k < kMaxScaleStep ? k : kMaxScaleStep;
    value *= PowerOfTen(step);
    k -= step;
  }
  while (k < 0) {
    const std::int64_t step = -k < kMaxScaleStep ? -k : kMaxScaleStep;
    value /= PowerOfTen(step);
    k += step;
  }
  return value;
}

Extended PowerOfTwo(int k) {
  const Extended power =
      Power(2, k < 0 ? -static_cast<std::uint64_t>(k) : static_cast<std::uint64_t>(k));
  return k < 0 ? 1 / power : power;
}

}  // namespace merko
