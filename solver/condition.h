#pragma once
// How far the six-byte solution of a system can be trusted: the condition number of its
// coefficient matrix.

#include <cstdint>

#include "numeric/matrix.h"

namespace merko {

// cond(A) = |A| |A^-1| in the maximum row-sum norm, A being columns 1 to n of rows 1 to n
// (2 <= n <= 9). The inverse is found by Gauss-Jordan elimination with partial pivoting in
// extended precision, on a copy: nothing is shown and no matrix changes. A matrix that this
// inversion finds singular has an infinite condition number.
[[nodiscard]] Extended ConditionNumber(const Matrix& matrix, std::int16_t n);

// True when rounding to six bytes (40 significant bits) may leave the solution wrong in its
// sixth significant digit: cond(A) * 2^-40 >= 10^-6.
[[nodiscard]] bool IsIllConditioned(const Matrix& matrix, std::int16_t n);

}  // namespace merko
