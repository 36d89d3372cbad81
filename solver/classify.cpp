/*
 * Counts the all-zero coefficient rows by exact tests, relying on Eliminate to have stored
 * rounding remainders as true zeros.
 */
#include "solver/classify.h"

#include <algorithm>

#include "numeric/matrix.h"

namespace merko {

std::int16_t CountFreeVariables(const Matrix& matrix, std::int16_t n) {
  const int size = std::min<int>(n, kMaxVariables);
  std::int16_t zeroRows = 0;
  for (int i = 1; i <= size; ++i) {
    bool allZero = true;
    for (int j = 1; j <= size && allZero; ++j) allZero = matrix[i][j].IsZero();
    if (!allZero) continue;
    // With n = 2, row (0 0 | 3) ends here.
    if (!matrix[i][size + 1].IsZero()) return -1;  // the row reads 0 = c
    ++zeroRows;
  }
  return zeroRows;
}

}  // namespace merko
