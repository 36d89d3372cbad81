// The exact check behind every solve: when the six-byte result stands, when the exact one takes
// its place, and the exact solution's own form against an independent rational solve.

#include "solver/exact_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "numeric/parse_real.h"
#include "solver/exact_solve.h"
#include "support/table.h"
#include "tests/solver/exact_fraction.h"
#include "tests/solver/solver_support.h"

namespace merko {
namespace {

using testing::Fraction;
using testing::SystemOf;

struct OffCase {
  const char* Name;
  std::vector<long double> Exact;    // the solution of x_j = Exact[j]
  std::vector<long double> SixByte;  // what the six-byte solve is said to have found
  bool Stands;
};

void PrintTo(const OffCase& c, std::ostream* os) { *os << c.Name; }

// A six-byte result that the exact one always replaces: a verdict of no solution.
Solution SaidUnsolvable() {
  Solution s;
  s.FreeCount = -1;
  return s;
}

// Off means beyond 10^-6 of the exact vector's largest component, not of each component.
TEST(ExactCheckTest, ASolutionStandsWithin1e6OfTheLargestComponent) {
  const OffCase cases[] = {
      {"equal", {1, 2}, {1, 2}, true},
      {"5e-7 off", {1, 2}, {1, 2.000001L}, true},
      {"2e-6 off", {1, 1}, {1.000002L, 1}, false},
      {"small component off, large one sets the scale", {1000, 1}, {1000, 1.0001L}, true},
      {"large component off", {1000, 1}, {1000.01L, 1}, false},
      {"a zero solution is matched only by zero", {0, 0}, {0, 1e-30L}, false},
  };
  for (const OffCase& c : cases) {
    const testing::RowTrace row(c);
    const Matrix system = SystemOf({{1, 0, c.Exact[0]}, {0, 1, c.Exact[1]}});
    Solution sixByte;
    sixByte.X[1] = ToReal6(c.SixByte[0]);
    sixByte.X[2] = ToReal6(c.SixByte[1]);
    const ExactOutcome outcome = CheckExactly(system, 2, sixByte);
    EXPECT_EQ(outcome.Check, c.Stands ? ExactCheck::Stands : ExactCheck::Replaced);
    if (!c.Stands) {
      EXPECT_EQ(outcome.Replacement.FreeCount, 0);
      EXPECT_EQ(outcome.Replacement.X[1], ToReal6(c.Exact[0]));
      EXPECT_EQ(outcome.Replacement.X[2], ToReal6(c.Exact[1]));
    }
  }
}

TEST(ExactCheckTest, TheExactResultIsRoundedToTheNearestSixByteValue) {
  // 3 x1 = 1, 7 x2 = -2: neither 1/3 nor -2/7 is held exactly.
  const Matrix system = SystemOf({{3, 0, 1}, {0, 7, -2}});
  const ExactOutcome outcome = CheckExactly(system, 2, SaidUnsolvable());
  ASSERT_EQ(outcome.Check, ExactCheck::Replaced);
  EXPECT_EQ(outcome.Replacement.FreeCount, 0);
  EXPECT_EQ(outcome.Replacement.X[1], ToReal6(1.0L / 3));
  EXPECT_EQ(outcome.Replacement.X[2], ToReal6(-2.0L / 7));
}

struct RoundingCase {
  const char* Name;
  std::vector<long double> Row1;  // the equations, each two coefficients and the right-hand side
  std::vector<long double> Row2;
  long double X1;  // the six-byte value x1 is rounded to
};

void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.Name; }

// Solutions that lie between two six-byte neighbours, as an exact result is rounded for its
// report: to the nearer one, and half-way away from zero as every store rounds. Near 2^39 the
// neighbours are 1 apart, near 2^38 half a unit; the twelve-digit integers typed are held
// exactly and read back as themselves.
TEST(ExactCheckTest, AnExactResultBetweenTwoNeighboursIsRoundedAsAStoreRounds) {
  const long double p39 = 549755813888.0L;  // 2^39
  const long double p38 = 274877906944.0L;  // 2^38
  const RoundingCase cases[] = {
      // x1 + x2 = 2^39 + 1, x1 - x2 = 2^39: x1 = 2^39 + 1/2, x2 = 1/2.
      {"half-way rounds away from zero", {1, 1, p39 + 1}, {1, -1, p39}, p39 + 1},
      {"negative half-way rounds away from zero", {1, 1, -p39 - 1}, {1, -1, -p39}, -p39 - 1},
      // 3 x1 = 3 * 2^38 + 1: x1 = 2^38 + 1/3, two thirds of the way to 2^38 + 1/2.
      {"nearer the upper neighbour", {3, 0, 3 * p38 + 1}, {0, 1, 1}, p38 + 0.5L},
      // 3 x1 = 3 * 2^38 + 2: x1 = 2^38 + 2/3, a third of the way on from 2^38 + 1/2.
      {"nearer the lower neighbour", {3, 0, 3 * p38 + 2}, {0, 1, 1}, p38 + 0.5L},
      {"nearer the lower neighbour, negative", {3, 0, -3 * p38 - 2}, {0, 1, 1}, -p38 - 0.5L},
  };
  for (const RoundingCase& c : cases) {
    const testing::RowTrace row(c);
    const Matrix system = SystemOf({c.Row1, c.Row2});
    ASSERT_EQ(system[1][3].Value(), c.Row1[2]) << "the right-hand side is held exactly";
    const ExactOutcome outcome = CheckExactly(system, 2, SaidUnsolvable());
    ASSERT_EQ(outcome.Check, ExactCheck::Replaced);
    EXPECT_EQ(outcome.Replacement.X[1].Value(), c.X1);
  }
}

TEST(ExactCheckTest, AnExactResultBeyondSixBytesReplacesNothing) {
  // x1 + x2 = 2, x1 + 1.000000001 x2 = 1E30: six bytes see no solution, exactly x2 = 10^39.
  Matrix system{};
  const char* rows[2][3] = {{"1", "1", "2"}, {"1", "1.000000001", "1E30"}};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) {
      ASSERT_TRUE(StoreReal(ParseReal(rows[i][j]).Value, system[i + 1][j + 1]));
    }
  }
  const ExactOutcome outcome = CheckExactly(system, 2, SaidUnsolvable());
  EXPECT_EQ(outcome.Check, ExactCheck::Overflow);
  EXPECT_EQ(outcome.Replacement.FreeCount, 0) << "no replacement";
  EXPECT_EQ(outcome.Replacement.X, Vector{});
}

// Typed decimal systems of every rank, some contradictory: the program's fraction-free solve
// against the reduced row echelon form of the test's own rational arithmetic, value for value,
// with the free columns counted from the right.
TEST(ExactSolveTest, MatchesRationalArithmeticOnSystemsOfEveryRank) {
  std::mt19937_64 rng(99);
  auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  for (int trial = 0; trial < 400; ++trial) {
    const int n = uniform(2, 9);
    const int rank = uniform(0, n);
    // rank rows of one-decimal values, the others integer combinations of them, in any order;
    // a contradiction changes one right-hand side.
    std::vector<testing::FractionRow> exact(n, testing::FractionRow(n + 1));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j <= n; ++j) {
        if (i < rank) {
          exact[i][j] = Fraction::Decimal(std::to_string(uniform(-99, 99)) + "E-1");
          continue;
        }
        for (int r = 0; r < rank; ++r)
          exact[i][j] = exact[i][j] + Fraction(uniform(-3, 3)) * exact[r][j];
      }
    }
    const bool contradictory = rank < n && uniform(0, 1) == 1;
    if (contradictory) exact[n - 1][n] = exact[n - 1][n] + Fraction(1);
    std::shuffle(exact.begin(), exact.end(), rng);
    Matrix entered{};
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j <= n; ++j) {
        // Combinations of one-decimal values are one-decimal values: ten times each is an integer.
        const Fraction tenfold = exact[i][j] * Fraction(10);
        ASSERT_TRUE(tenfold.IsInteger());
        const std::string typed = tenfold.Rational().get_num().get_str() + "E-1";
        ASSERT_TRUE(StoreReal(ParseReal(typed).Value, entered[i + 1][j + 1]));
      }
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " n=" << n << " rank=" << rank);
    const testing::ExactSolution want = testing::SolveExactly(exact, n);
    const ExactSolution got = SolveExactly(entered, static_cast<std::int16_t>(n));
    ASSERT_EQ(got.FreeCount, want.Verdict);
    if (got.FreeCount < 0) continue;
    for (int r = 0; r <= got.FreeCount; ++r) {
      const auto& wanted = r == 0 ? want.Particular : want.Directions[r - 1];
      for (int j = 1; j <= n; ++j) {
        const mpq_class value(got.Vectors[r].Numerators[j], got.Vectors[r].Denominator);
        EXPECT_EQ(Fraction(value), wanted[j - 1]) << "vector " << r << " component " << j;
      }
    }
  }
}

}  // namespace
}  // namespace merko
