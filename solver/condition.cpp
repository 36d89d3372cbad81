/*
 * Measures how strongly a system magnifies rounding errors. ConditionNumber copies the
 * coefficients into extended precision, has Invert reduce a second copy to the identity while the
 * same row steps turn an identity into the inverse, and multiplies the row-sum norms of both.
 * IsIllConditioned holds that product against a fixed limit.
 */
#include "solver/condition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace merko {
namespace {

using Square = std::array<std::array<Extended, kMatrixRows>, kMatrixRows>;

// The maximum row sum of |m[i][j]| over rows and columns 1 to n.
Extended RowSumNorm(const Square& m, int n) {
  Extended norm = 0;
  for (int i = 1; i <= n; ++i) {
    Extended sum = 0;
    for (int j = 1; j <= n; ++j) sum += std::fabs(m[i][j]);
    norm = std::max(norm, sum);
  }
  return norm;
}

// The inverse of a, into inverse; false when a pivot is exactly 0, that is a is singular.
bool Invert(Square a, int n, Square& inverse) {
  inverse = {};
  for (int i = 1; i <= n; ++i) inverse[i][i] = 1;
  for (int p = 1; p <= n; ++p) {
    int best = p;
    for (int i = p + 1; i <= n; ++i) {
      if (std::fabs(a[i][p]) > std::fabs(a[best][p])) best = i;
    }
    // The largest candidate is 0, so the whole column from row p down is 0.
    if (a[best][p] == 0) return false;
    std::swap(a[p], a[best]);
    std::swap(inverse[p], inverse[best]);
    // Kept apart because the loop turns a[p][p] into 1 at j = p, while later columns still need
    // the old value; factor below is held for the same reason.
    const Extended pivot = a[p][p];
    for (int j = 1; j <= n; ++j) {
      a[p][j] /= pivot;
      inverse[p][j] /= pivot;
    }
    for (int i = 1; i <= n; ++i) {
      if (i == p || a[i][p] == 0) continue;
      const Extended factor = a[i][p];
      for (int j = 1; j <= n; ++j) {
        a[i][j] -= factor * a[p][j];
        inverse[i][j] -= factor * inverse[p][j];
      }
    }
  }
  return true;
}

}  // namespace

Extended ConditionNumber(const Matrix& matrix, std::int16_t n) {
  const int size = std::clamp<int>(n, 1, kMaxVariables);
  Square a{};
  for (int i = 1; i <= size; ++i) {
    for (int j = 1; j <= size; ++j) a[i][j] = matrix[i][j].Value();
  }
  Square inverse{};
  if (!Invert(a, size, inverse)) return std::numeric_limits<Extended>::infinity();
  const Extended cond = RowSumNorm(a, size) * RowSumNorm(inverse, size);
  // An overflowed product or a NaN counts as singular too.
  return std::isfinite(cond) ? cond : std::numeric_limits<Extended>::infinity();
}

bool IsIllConditioned(const Matrix& matrix, std::int16_t n) {
  // The limit is a condition number of about 1.1 million (10^-6 * 2^40); infinity passes it, so
  // singular matrices count as ill-conditioned.
  return ConditionNumber(matrix, n) * 0x1p-40L >= 1e-6L;
}

}  // namespace merko
