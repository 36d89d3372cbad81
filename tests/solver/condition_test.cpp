// The condition number of the entered coefficients, and the line between trusted and flagged
// solutions: cond * 2^-40 >= 10^-6, that is cond >= 1.0995 * 10^6.

#include "solver/condition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/solver/solver_support.h"

namespace merko {
namespace {

using testing::SystemOf;

struct ConditionCase {
  std::string Name;
  std::vector<std::vector<long double>> System;
  long double Cond;  // infinity for a singular matrix
  bool Flagged;
};

void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.Name; }

const long double kInfinity = INFINITY;

const std::vector<ConditionCase> kCases = {
    {"Identity", {{1, 0, 5}, {0, 1, 7}}, 1, false},
    // |A| = 4, A^-1 = (3 -1; -1 2) / 5 with |A^-1| = 4/5; the right-hand side plays no part.
    {"TwoByTwo", {{2, 1, 3}, {1, 3, 5}}, 3.2L, false},
    // Rows exchanged by the partial pivoting: the same number.
    {"NeedsAnExchange", {{0, 1, 1}, {1, 0, 1}}, 1, false},
    // A tiny first pivot makes no ill-conditioned system: |A| = 2, |A^-1| = 2 / (1 - 1e-30).
    {"TinyFirstPivot", {{1e-30L, 1, 1}, {1, 1, 2}}, 4, false},
    {"Singular", {{1, 2, 3}, {2, 4, 6}}, kInfinity, true},
    {"AllZero", {{0, 0, 1}, {0, 0, 1}}, kInfinity, true},
    // (1 1; 1 1+e): |A| = 2 + e, |A^-1| = (2 + e) / e.
    {"JustBelowTheLine",
     {{1, 1, 0}, {1, 1 + 0x1p-18L, 0}},
     (2 + 0x1p-18L) * (2 + 0x1p-18L) / 0x1p-18L,
     false},
    {"JustAboveTheLine",
     {{1, 1, 0}, {1, 1 + 0x1p-19L, 0}},
     (2 + 0x1p-19L) * (2 + 0x1p-19L) / 0x1p-19L,
     true},
};

class Condition : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(Condition, IsTheMaximumRowSumNormOfTheMatrixTimesThatOfItsInverse) {
  const ConditionCase& c = GetParam();
  const Matrix m = SystemOf(c.System);
  const auto n = static_cast<std::int16_t>(c.System.size());
  if (std::isinf(c.Cond)) {
    EXPECT_TRUE(std::isinf(ConditionNumber(m, n)));
  } else {
    EXPECT_NEAR(static_cast<double>(ConditionNumber(m, n)), static_cast<double>(c.Cond),
                static_cast<double>(c.Cond) * 1e-12);
  }
  EXPECT_EQ(IsIllConditioned(m, n), c.Flagged);
}

INSTANTIATE_TEST_SUITE_P(Matrices, Condition, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.Name; });

TEST(ConditionNine, HilbertMatrixIsFlaggedAndTheIdentityIsNot) {
  Matrix hilbert{};
  Matrix identity{};
  for (int i = 1; i <= 9; ++i) {
    for (int j = 1; j <= 9; ++j) hilbert[i][j] = ToReal6(1.0L / (i + j - 1));
    identity[i][i] = ToReal6(1);
  }
  EXPECT_GT(ConditionNumber(hilbert, 9), 1e11L);
  EXPECT_TRUE(IsIllConditioned(hilbert, 9));
  EXPECT_FALSE(IsIllConditioned(identity, 9));
}

}  // namespace
}  // namespace merko
