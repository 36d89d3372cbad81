#pragma once
// Six-byte values drawn at random over all their bit patterns, for the tests that compare two
// ways of doing one thing across the whole range.

#include <cstddef>
#include <cstdint>
#include <random>

#include "numeric/real6.h"

namespace merko::testing {

// Any six-byte value, each bit pattern as likely as any other; an exponent byte of 0 is zero
// whatever the fraction, so such a draw comes back as the one zero.
inline Real6 RandomReal6(std::mt19937_64& random) {
  Real6 value;
  const std::uint64_t bits = random();
  for (std::size_t k = 0; k < value.Bytes.size(); ++k) {
    value.Bytes[k] = static_cast<std::uint8_t>(bits >> (8 * k));
  }
  if (value.IsZero()) value.Bytes = {};
  return value;
}

}  // namespace merko::testing
