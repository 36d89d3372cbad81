#pragma once
// Shared pieces of the solver tests: systems written as rows of numbers, and the printer that
// records what it is given.

#include <cstddef>
#include <vector>

#include "numeric/matrix.h"
#include "support/recording_printer.h"

namespace merko::testing {

// Rows 1..n of the augmented matrix, each row n coefficients and the right-hand side; every
// other element is zero.
inline Matrix SystemOf(const std::vector<std::vector<long double>>& rows) {
  Matrix m{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) m[i + 1][j + 1] = ToReal6(rows[i][j]);
  }
  return m;
}

}  // namespace merko::testing
