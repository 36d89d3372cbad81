#pragma once
// The entered system solved again in exact rational arithmetic, on the decimal numbers the user
// typed: the verdict and the solution in the report's own form, free of any rounding.

#include <gmpxx.h>

#include <array>
#include <cstdint>

#include "numeric/matrix.h"

namespace merko {

// Components 1..n, each Numerators[j] / Denominator. All components share one denominator, a
// determinant of the system, which is positive: the comparison with six-byte values and their
// rounding need no fraction arithmetic.
struct ExactVector {
  std::array<mpz_class, kMatrixColumns> Numerators;
  mpz_class Denominator = 1;
};

struct ExactSolution {
  std::int16_t FreeCount = 0;  // -1 unsolvable, 0 one solution, k free variables
  // Row 0: the solution, or the particular solution with every free variable 0; row c (1..k):
  // the direction vector of the c-th free column counted from the right, 1 at its own variable
  // and 0 at the other free ones. Exactly as BackSubstitute lays out its basis.
  std::array<ExactVector, kMatrixRows> Vectors;
};

// Solves columns 1 to n + 1 of rows 1 to n (2 <= n <= 9), each entry read as the decimal it
// stands for (ShortestDecimal). The free columns are those without a pivot in the exact echelon
// form.
[[nodiscard]] ExactSolution SolveExactly(const Matrix& matrix, std::int16_t n);

}  // namespace merko
