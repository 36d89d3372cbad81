#pragma once
// Shared pieces of the solver tests: systems written as rows of numbers or of typed texts, and
// the printer that records what it is given.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "numeric/matrix.h"
#include "numeric/parse_real.h"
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

// Rows 1..n of the augmented matrix as typed, each value read and stored as the entry field
// reads and stores it; a text the field would refuse fails the test.
inline Matrix TypedSystem(const std::vector<std::vector<std::string>>& rows) {
  Matrix m{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      const ParsedReal parsed = ParseReal(rows[i][j]);
      EXPECT_EQ(parsed.ErrorPosition, 0) << rows[i][j];
      EXPECT_TRUE(StoreReal(parsed.Value, m[i + 1][j + 1])) << rows[i][j];
    }
  }
  return m;
}

}  // namespace merko::testing
