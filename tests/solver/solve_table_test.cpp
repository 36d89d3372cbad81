// Systems and what the solver makes of them: the reduced matrix, the verdict and the solution or
// the solution set, for every rank, consistent and contradictory, with row exchanges and with
// zero columns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "solver/back_substitute.h"
#include "solver/classify.h"
#include "solver/eliminate.h"
#include "support/scripted_terminal.h"
#include "tests/solver/solver_support.h"

namespace merko {
namespace {

using testing::SystemOf;
using Rows = std::vector<std::vector<long double>>;

struct SolveCase {
  std::string Name;
  Rows System;
  Rows Reduced;
  int K;
  std::vector<long double> X;  // the solution when k is 0
  Rows Basis;                  // rows 0..k when k >= 1
};

// Values no solve writes; they must survive wherever the solve is not meant to write.
const Real6 kUntouched = ToReal6(77.0L);

const std::vector<SolveCase> kCases = {
    {"OneSolution2x2", {{2, 1, 3}, {1, 3, 5}}, {{2, 1, 3}, {0, 2.5L, 3.5L}}, 0, {0.8L, 1.4L}, {}},
    {"Rank1Of2", {{1, 1, 2}, {2, 2, 4}}, {{1, 1, 2}, {0, 0, 0}}, 1, {}, {{2, 0}, {-1, 1}}},
    {"Contradictory2x2", {{1, 1, 2}, {2, 2, 5}}, {{1, 1, 2}, {0, 0, 1}}, -1, {}, {}},
    {"FirstColumnZeroIn2x2",
     {{0, 1, 1}, {0, 2, 2}},
     {{0, 2, 2}, {0, 0, 0}},
     1,
     {},
     {{0, 1}, {1, 0}}},
    // a[1,1] = a[2,1] = 0: rows 1 and 2, then 1 and 3 exchanged; rows then read 3, 1, 2.
    {"TwoExchangesInColumn1",
     {{0, 1, 1, 2}, {0, 2, 1, 3}, {1, 1, 1, 3}},
     {{1, 1, 1, 3}, {0, 1, 1, 2}, {0, 0, -1, -1}},
     0,
     {1, 1, 1},
     {}},
    {"ExchangeInColumn2",
     {{1, 1, 1, 3}, {1, 1, 2, 4}, {1, 2, 1, 4}},
     {{1, 1, 1, 3}, {0, 1, 0, 1}, {0, 0, 1, 1}},
     0,
     {1, 1, 1},
     {}},
    // No pivot in column 1: the rows are rotated (3, 1, 2) and column 2 takes row 1 as pivot.
    {"FirstColumnZero",
     {{0, 1, 1, 2}, {0, 1, 2, 3}, {0, 2, 3, 5}},
     {{0, 2, 3, 5}, {0, 0, -0.5L, -0.5L}, {0, 0, 0, 0}},
     1,
     {},
     {{0, 1, 1}, {1, 0, 0}}},
    // Column 2 has no pivot; column 3 still clears the last row, which leaves x2 free.
    {"NoPivotInColumn2ThenPivotInColumn3",
     {{1, 1, 1, 3}, {1, 1, 2, 4}, {2, 2, 3, 7}},
     {{1, 1, 1, 3}, {0, 0, 1, 1}, {0, 0, 0, 0}},
     1,
     {},
     {{2, 0, 1}, {-1, 1, 0}}},
    {"Rank1Of3",
     {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}},
     {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
     2,
     {},
     {{1, 0, 0}, {-1, 0, 1}, {-1, 1, 0}}},
    // The row reading 0 = 1 decides, wherever it stands.
    {"Rank1Of3Contradictory",
     {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 4}},
     {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}},
     -1,
     {},
     {}},
    {"Rank2Of3WithExchange",
     {{1, 2, 3, 6}, {2, 4, 6, 12}, {1, 1, 1, 3}},
     {{1, 2, 3, 6}, {0, -1, -2, -3}, {0, 0, 0, 0}},
     1,
     {},
     {{0, 3, 0}, {1, -2, 1}}},
    {"ZeroColumnAtTheEnd",
     {{1, 1, 0, 2}, {1, -1, 0, 0}, {2, 0, 0, 2}},
     {{1, 1, 0, 2}, {0, -2, 0, -2}, {0, 0, 0, 0}},
     1,
     {},
     {{1, 1, 0}, {0, 0, 1}}},
    {"ZeroColumnInTheMiddle",
     {{1, 0, 1, 2}, {2, 0, 3, 5}, {1, 0, 2, 3}},
     {{1, 0, 1, 2}, {0, 0, 1, 1}, {0, 0, 0, 0}},
     1,
     {},
     {{1, 0, 1}, {0, 1, 0}}},
    {"ZeroColumnInTheMiddleContradictory",
     {{1, 0, 1, 1}, {2, 0, 2, 3}, {0, 0, 1, 1}},
     {{1, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}},
     -1,
     {},
     {}},
    {"Rank0",
     {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
     {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
     3,
     {},
     {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}},
    {"Rank0Contradictory",
     {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}},
     {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}},
     -1,
     {},
     {}},
    // Four equations, rank 3: x2 is free. Stopping at column 2 would leave no zero row.
    {"Rank3Of4",
     {{1, 1, 1, 1, 4}, {1, 1, 1, 2, 5}, {1, 1, 2, 1, 5}, {1, 1, 2, 2, 6}},
     {{1, 1, 1, 1, 4}, {0, 0, 1, 1, 2}, {0, 0, 0, 1, 1}, {0, 0, 0, 0, 0}},
     1,
     {},
     {{2, 0, 1, 1}, {-1, 1, 0, 0}}},
    // Free columns 4 and 2: vector 1 belongs to x4, vector 2 to x2.
    {"Rank2Of4FreeColumnsInTheMiddleAndAtTheEnd",
     {{1, 2, 0, 1, 3}, {2, 4, 1, 4, 10}, {1, 2, 1, 3, 7}, {0, 0, 2, 4, 8}},
     {{1, 2, 0, 1, 3}, {0, 0, 2, 4, 8}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
     2,
     {},
     {{3, 0, 4, 0}, {-1, 0, -2, 1}, {-2, 1, 0, 0}}},
    {"Rank1Of5",
     {{1, 2, 3, 4, 5, 15},
      {2, 4, 6, 8, 10, 30},
      {3, 6, 9, 12, 15, 45},
      {4, 8, 12, 16, 20, 60},
      {5, 10, 15, 20, 25, 75}},
     {{1, 2, 3, 4, 5, 15},
      {0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0}},
     4,
     {},
     {{15, 0, 0, 0, 0}, {-5, 0, 0, 0, 1}, {-4, 0, 0, 1, 0}, {-3, 0, 1, 0, 0}, {-2, 1, 0, 0, 0}}},
};

class SolveTable : public ::testing::TestWithParam<SolveCase> {
 protected:
  testing::ScriptedTerminal term;
  Console console{term};
  ReportSettings quiet{console.Screen(), OutputKind::Screen, false};
};

TEST_P(SolveTable, ReducesClassifiesAndSolves) {
  const SolveCase& c = GetParam();
  const auto n = static_cast<std::int16_t>(c.System.size());
  Matrix m = testing::SystemOf(c.System);
  ASSERT_TRUE(Eliminate(console, quiet, m, n));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n + 1; ++j) {
      EXPECT_EQ(m[i][j].Value(), c.Reduced[i - 1][j - 1]) << "reduced a[" << i << "," << j << "]";
    }
  }
  EXPECT_EQ(CountFreeVariables(m, n), c.K);

  Vector x;
  x.fill(kUntouched);
  Matrix basis;
  for (auto& row : basis) row.fill(kUntouched);
  ASSERT_TRUE(BackSubstitute(m, n, x, basis));

  for (int j = 1; j <= 9; ++j) {
    if (c.K == 0 && j <= n) {
      EXPECT_EQ(x[j], ToReal6(c.X[j - 1]))
          << "x[" << j << "] = " << static_cast<double>(x[j].Value());
    } else {
      EXPECT_EQ(x[j], kUntouched) << "x[" << j << "]";
    }
  }
  for (int r = 0; r <= 9; ++r) {
    for (int j = 0; j <= 10; ++j) {
      if (c.K >= 1 && r <= c.K && j >= 1 && j <= n) {
        EXPECT_EQ(basis[r][j].Value(), c.Basis[r][j - 1]) << "basis[" << r << "," << j << "]";
      } else {
        EXPECT_EQ(basis[r][j], kUntouched) << "basis[" << r << "," << j << "]";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, SolveTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace merko
