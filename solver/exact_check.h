#pragma once
// The six-byte result of a solve held against exact arithmetic. Forty bits cannot tell a true
// difference of 10^-9 from a rounding remainder of 10^-13; exact arithmetic can, so a six-byte
// verdict or solution that it contradicts is replaced by the exact one before it is reported.

#include <cstdint>

#include "numeric/matrix.h"

namespace merko {

enum class ExactCheck : std::uint8_t {
  Stands,    // the six-byte verdict and every vector agree with exact arithmetic
  Replaced,  // freeCount, x and basis now hold the exact result, rounded to six bytes
  Overflow,  // the exact result lies beyond the six-byte range
};

// Compares the six-byte result (freeCount as CountFreeVariables gave it, x or basis as
// BackSubstitute left them) with the exact solution of the entered system. It stands when the
// verdicts agree and every component of every vector lies within 10^-6 of the largest
// component of the exact vector; otherwise the exact result, each value rounded to the nearest
// six-byte real, takes its place.
[[nodiscard]] ExactCheck CheckExactly(const Matrix& entered, std::int16_t n,
                                      std::int16_t& freeCount, Vector& x, Matrix& basis);

}  // namespace merko
