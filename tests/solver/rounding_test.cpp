// Six-byte arithmetic in the solver: every stored value is rounded once, when it is stored, and
// is read back from the stored value; zero tests are exact; a value beyond the six-byte range
// stops the solve.

#include <gtest/gtest.h>

#include "console/console.h"
#include "solver/back_substitute.h"
#include "solver/classify.h"
#include "solver/eliminate.h"
#include "support/scripted_terminal.h"
#include "tests/solver/solver_support.h"

namespace merko {
namespace {

using testing::SystemOf;

Extended R(Extended value) { return ToReal6(value).Value(); }

class SolverRounding : public ::testing::Test {
 protected:
  testing::ScriptedTerminal term;
  Console console{term};
  ReportSettings quiet{console.Screen(), OutputKind::Screen, false};
};

TEST_F(SolverRounding, RowOperationUsesTheStoredFactorAndClearsThePivotColumnExactly) {
  Matrix m = SystemOf({{3, 2, 0}, {1, 1, 0}});
  ASSERT_TRUE(Eliminate(console, quiet, m, 2));
  const Extended factor = R(-1.0L / 3);
  EXPECT_EQ(m[2][2].Value(), R(1 + factor * 2));
  // The data tells the two apart: the factor at extended precision gives another result.
  EXPECT_NE(m[2][2].Value(), R(1 + (-1.0L / 3) * 2));
  // 1 + factor * 3 leaves a remainder; the entry is set to six zero bytes instead.
  EXPECT_NE(1 + factor * 3, 0.0L);
  EXPECT_EQ(m[2][1], Real6{});
}

TEST_F(SolverRounding, UniqueSolutionRoundsTheSumAtEveryStep) {
  Matrix m = SystemOf({{1, 1, 2, 1}, {0, 3, 1, 1}, {0, 0, 3, 1}});
  Vector x{};
  Matrix basis{};
  ASSERT_TRUE(BackSubstitute(m, 3, x, basis));
  const Extended x3 = R(1.0L / 3);
  const Extended x2 = R((1 - x3) / 3);
  const Extended sum = R(R(1 * x2) + 2 * x3);
  EXPECT_EQ(x[3].Value(), x3);
  EXPECT_EQ(x[2].Value(), x2);
  EXPECT_EQ(x[1].Value(), R(1 - sum));
  EXPECT_NE(x[1].Value(), R(1 - (1 * x2 + 2 * x3)));
}

TEST_F(SolverRounding, DirectionVectorsRoundEveryStepAndTakeTheRightHandSideLast) {
  Matrix m = SystemOf({{3, 2, 5, 1}, {0, 3, 1, 1}, {0, 0, 0, 0}});
  Matrix basis{};
  Vector x{};
  ASSERT_TRUE(BackSubstitute(m, 3, x, basis));
  const Extended b12 = R(0 - (1 * 1.0L) / 3);
  EXPECT_EQ(basis[1][2].Value(), b12);
  EXPECT_EQ(basis[1][1].Value(), R(R(0 - (2 * b12) / 3) - (5 * 1.0L) / 3));
  EXPECT_NE(basis[1][1].Value(), R(0 - (2 * b12) / 3 - (5 * 1.0L) / 3));
  const Extended b02 = R(R(0 - (1 * 0.0L) / 3) + 1.0L / 3);
  EXPECT_EQ(basis[0][2].Value(), b02);
  EXPECT_EQ(basis[0][1].Value(), R(R(R(0 - (2 * b02) / 3) - (5 * 0.0L) / 3) + 1.0L / 3));
}

TEST_F(SolverRounding, ZeroTestsAreExact) {
  // A remainder left by rounding where exact arithmetic gives 0 counts as a coefficient.
  Matrix m = SystemOf({{1, 1, 2}, {0, 1e-12L, 0}});
  EXPECT_EQ(CountFreeVariables(m, 2), 0);
  // The smallest six-byte magnitude still counts; the right-hand side of a zero row likewise.
  Matrix tiny = SystemOf({{1, 1, 2}, {0, 0, 0x1p-128L}});
  EXPECT_EQ(CountFreeVariables(tiny, 2), -1);
}

struct OverflowCase {
  const char* Name;
  std::vector<std::vector<long double>> System;
  bool Eliminates;  // false: the elimination itself stops
};

class SolverOverflow : public SolverRounding, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(SolverOverflow, StopsInsteadOfStoringAValueBeyondTheRange) {
  Matrix m = SystemOf(GetParam().System);
  const bool eliminated = Eliminate(console, quiet, m, 2);
  EXPECT_EQ(eliminated, GetParam().Eliminates);
  if (eliminated) {
    Vector x{};
    Matrix basis{};
    EXPECT_FALSE(BackSubstitute(m, 2, x, basis));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, SolverOverflow,
    // No factor can overflow: a pivot is never below 2^-10 of an entry it clears.
    ::testing::Values(OverflowCase{"UpdatedEntry", {{1, 1e38L, 1}, {1, -1e38L, 1}}, false},
                      OverflowCase{"UpdatedRightHandSide", {{1, 1, 1e38L}, {-1, 1, 1e38L}}, false},
                      OverflowCase{"Solution", {{1, 0, 0}, {0, 1e-30L, 1e30L}}, true},
                      OverflowCase{
                          "ParticularSolution", {{1e-30L, 1e-30L, 1e30L}, {0, 0, 0}}, true},
                      OverflowCase{"DirectionVector", {{1e-30L, 1e30L, 1}, {0, 0, 0}}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace merko
