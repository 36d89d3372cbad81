#pragma once
// The six-byte result of a solve held against exact arithmetic. Forty bits cannot tell a true
// difference of 10^-9 from a rounding remainder of 10^-13; exact arithmetic can, so a six-byte
// verdict or solution that it contradicts is replaced by the exact one before it is reported.

#include <cstdint>

#include "numeric/matrix.h"
#include "solver/exact_solve.h"
#include "solver/solution.h"

namespace merko {

// The exact check's tolerance: a six-byte vector agrees with the exact one while no component is
// further from it than 1 / kAgreementScale of the exact vector's largest component, that is in
// six significant digits.
inline constexpr long kAgreementScale = 1000000;

enum class ExactCheck : std::uint8_t {
  Stands,    // the six-byte verdict and every vector agree with exact arithmetic
  Replaced,  // the exact result, rounded to six bytes, takes the six-byte one's place
  Overflow,  // the exact result lies beyond the six-byte range
  Settled,   // the six-byte solve went beyond the range, the exact result takes its place
};

struct ExactOutcome {
  ExactCheck Check = ExactCheck::Stands;
  // When Replaced or Settled: the exact verdict and vectors, each value rounded to the nearest
  // six-byte real; otherwise empty.
  Solution Replacement;
  // The exact solution of the entered system itself, for a script that asks for its fractions.
  ExactSolution Exact;
};

// Compares the six-byte result (the verdict as CountFreeVariables gave it, the vectors as
// BackSubstitute left them) with the exact solution of the entered system. It stands when the
// verdicts agree and every vector agrees (kAgreementScale); otherwise the exact result takes its
// place.
[[nodiscard]] ExactOutcome CheckExactly(const Matrix& entered, std::int16_t n,
                                        const Solution& sixByte);

// The exact solution of the entered system in place of a six-byte solve that went beyond the
// range: Settled when every value of it (every component of the solution, or of the particular
// solution and of each direction vector) lies within the range, Overflow otherwise.
[[nodiscard]] ExactOutcome SettleExactly(const Matrix& entered, std::int16_t n);

}  // namespace merko
