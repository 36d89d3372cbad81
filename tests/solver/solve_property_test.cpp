// The solver over many random systems, n = 2 to 9: full-rank integer systems must be solved to
// six-byte precision; systems of every rank, built so that six-byte arithmetic is exact on them,
// must give exactly the verdict, particular solution and directions of exact rational arithmetic;
// and systems as people type them (integers, decimals, dependent equations, tiny first pivots,
// near-singular ones) must, after the exact check, get the exact verdict and a solution within
// 10^-6.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "console/console.h"
#include "solver/back_substitute.h"
#include "solver/classify.h"
#include "solver/condition.h"
#include "solver/eliminate.h"
#include "solver/exact_check.h"
#include "solver/solve.h"
#include "support/scripted_terminal.h"
#include "tests/solver/exact_fraction.h"
#include "tests/solver/system_families.h"

namespace merko {
namespace {

using testing::ExactSolution;
using testing::Fraction;
using testing::FractionRow;
using IntRows = std::vector<std::vector<long long>>;  // rows 0..n-1, columns 0..n

Matrix ToMatrix(const IntRows& rows) {
  Matrix m{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      m[i + 1][j + 1] = ToReal6(static_cast<Extended>(rows[i][j]));
    }
  }
  return m;
}

std::vector<FractionRow> ToFractions(const IntRows& rows) {
  std::vector<FractionRow> out;
  for (const auto& row : rows) out.emplace_back(row.begin(), row.end());
  return out;
}

// A six-byte value as a fraction; the exact systems only ever produce integers.
bool SameValue(const Real6& value, const Fraction& exact) {
  return exact.IsInteger() && value.Value() == exact.Value();
}

// At step k the column below the pivot holds L[i][k] U[k][k]: a multiplier above 2^10 (with a
// margin for rounding) means the elimination would exchange the pivot as too small.
bool NeedsExchange(const testing::ExactFactors& f, int n) {
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < i; ++k) {
      if (Fraction(1000) < f.Lower[i][k].Abs()) return true;
    }
  }
  return false;
}

class SolverProperty : public ::testing::Test {
 protected:
  testing::ScriptedTerminal term;
  Console console{term};
  ReportSettings quiet{console.Screen(), OutputKind::Screen, false};
  std::mt19937_64 rng{20240229};

  long long Uniform(long long low, long long high) {
    return std::uniform_int_distribution<long long>(low, high)(rng);
  }
};

TEST_F(SolverProperty, FullRankIntegerSystemsAreSolvedToSixBytePrecision) {
  // The systems here are those whose pivots need no exchange in exact arithmetic (all leading
  // principal minors non-zero, none below 2^-10 of its column); exchanges are checked exactly by
  // the systems of every rank below.
  //
  // Elimination without exchanges solves a nearby system: with u = 2^-40, the unit roundoff of
  // 40-bit six-byte reals, each residual |b - Ax|_i stays within about 3n u (|L| |U| |x|)_i
  // plus the like term of the right-hand side (L, U the exact factors). Twice that is allowed;
  // single precision anywhere, or a lost rounding step, breaks it by orders of magnitude.
  constexpr long double kUnitRoundoff = 0x1p-40L;
  int solved = 0;
  for (int n = 2; n <= 9; ++n) {
    for (int trial = 0; trial < 150; ++trial) {
      IntRows rows(n, std::vector<long long>(n + 1));
      for (auto& row : rows) {
        for (auto& v : row) v = Uniform(-9, 9);
      }
      const testing::ExactFactors f = testing::FactorInPlace(ToFractions(rows), n);
      if (f.Upper.empty() || NeedsExchange(f, n)) continue;
      Matrix m = ToMatrix(rows);
      const auto size = static_cast<std::int16_t>(n);
      ASSERT_TRUE(Eliminate(console, quiet, m, size));
      ASSERT_EQ(CountFreeVariables(m, size), 0) << "n=" << n << " trial=" << trial;
      Vector x{};
      Matrix basis{};
      ASSERT_TRUE(BackSubstitute(m, size, x, basis));

      // |U| |x| + |y| per row of U, then |L| times that.
      std::vector<long double> ux(n, 0);
      for (int k = 0; k < n; ++k) {
        for (int j = k; j < n; ++j) ux[k] += std::fabs(f.Upper[k][j].Value() * x[j + 1].Value());
        ux[k] += std::fabs(f.Upper[k][n].Value());
      }
      for (int i = 0; i < n; ++i) {
        long double residual = -static_cast<long double>(rows[i][n]);
        for (int j = 0; j < n; ++j) residual += rows[i][j] * x[j + 1].Value();
        long double lux = 0;
        for (int k = 0; k <= i; ++k) lux += std::fabs(f.Lower[i][k].Value()) * ux[k];
        const long double bound = 2 * 3 * n * kUnitRoundoff * lux;
        ASSERT_LE(std::fabs(residual), bound)
            << "n=" << n << " trial=" << trial << " equation " << i + 1;
      }
      ++solved;
    }
  }
  EXPECT_GT(solved, 1000);
}

// An exactly solvable system of a given rank: an integer row echelon form with pivots +-1, mixed
// by the inverse of the elimination's own steps (integer multiples of pivot rows added below,
// row exchanges before a pivot, rotations at a column without one). Elimination therefore meets
// only pivots +-1 and integer factors, and must return exactly the echelon form.
struct ExactSystem {
  IntRows Echelon;
  IntRows Mixed;
};

class ExactSystemBuilder {
 public:
  ExactSystemBuilder(std::mt19937_64& rng, int n) : rng_(rng), n_(n) {}

  ExactSystem Build(int rank, bool contradictory) {
    std::vector<int> columns(n_);
    for (int j = 0; j < n_; ++j) columns[j] = j;
    std::shuffle(columns.begin(), columns.end(), rng_);
    std::vector<int> pivots(columns.begin(), columns.begin() + rank);
    std::sort(pivots.begin(), pivots.end());

    IntRows u(n_, std::vector<long long>(n_ + 1, 0));
    for (int t = 0; t < rank; ++t) {
      u[t][pivots[t]] = Uniform(0, 1) == 0 ? 1 : -1;
      for (int j = pivots[t] + 1; j < n_; ++j) u[t][j] = Uniform(-4, 4);
      u[t][n_] = Uniform(-9, 9);
    }
    if (contradictory) {
      for (int i = rank; i < n_; ++i) u[i][n_] = Uniform(-2, 2);
      u[static_cast<std::size_t>(Uniform(rank, n_ - 1))][n_] = Uniform(1, 9);
    }

    // The steps of the elimination, in its order: columns are taken while the pivot row is not
    // the last row; each column either has a pivot (row t) or rotates the rows below.
    struct Step {
      int Column;
      int Row;  // the pivot row, or the first row of the rotated block
      bool Pivot;
    };
    std::vector<Step> steps;
    int t = 0;
    for (int p = 0; p < n_ && t < n_ - 1; ++p) {
      if (t < rank && pivots[t] == p) {
        steps.push_back({p, t, true});
        ++t;
      } else {
        steps.push_back({p, t, false});
      }
    }

    IntRows m = u;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
      if (!step->Pivot) {
        // The elimination moved the last row to the top of the block; move it back.
        std::rotate(m.begin() + step->Row, m.begin() + step->Row + 1, m.end());
        continue;
      }
      const int r = step->Row;
      // Rows r+1 .. r+exchanged must be zero in the column for the exchanges to happen.
      const int exchanged = static_cast<int>(Uniform(0, n_ - 1 - r));
      for (int s = r + 1; s < n_; ++s) {
        const long long g = s <= r + exchanged ? 0 : Uniform(-3, 3);
        for (int j = 0; j <= n_; ++j) m[s][j] += g * m[r][j];
      }
      std::rotate(m.begin() + r, m.begin() + r + 1, m.begin() + r + exchanged + 1);
    }
    return {u, m};
  }

 private:
  long long Uniform(long long low, long long high) {
    return std::uniform_int_distribution<long long>(low, high)(rng_);
  }
  std::mt19937_64& rng_;
  int n_;
};

TEST_F(SolverProperty, SystemsOfEveryRankMatchExactArithmetic) {
  for (int n = 2; n <= 9; ++n) {
    ExactSystemBuilder builder(rng, n);
    for (int rank = 0; rank <= n; ++rank) {
      for (bool contradictory : {false, true}) {
        if (contradictory && rank == n) continue;
        for (int trial = 0; trial < 12; ++trial) {
          const ExactSystem sys = builder.Build(rank, contradictory);
          const auto size = static_cast<std::int16_t>(n);
          SCOPED_TRACE(::testing::Message() << "n=" << n << " rank=" << rank << " contradictory="
                                            << contradictory << " trial=" << trial);
          const ExactSolution exact = testing::SolveExactly(ToFractions(sys.Mixed), n);
          ASSERT_EQ(exact.Verdict, contradictory ? -1 : n - rank);

          Matrix m = ToMatrix(sys.Mixed);
          ASSERT_TRUE(Eliminate(console, quiet, m, size));
          EXPECT_EQ(m, ToMatrix(sys.Echelon));
          const int k = CountFreeVariables(m, size);
          ASSERT_EQ(k, exact.Verdict);

          Vector x{};
          Matrix basis{};
          ASSERT_TRUE(BackSubstitute(m, size, x, basis));
          if (k < 0) {
            EXPECT_EQ(x, Vector{});
            EXPECT_EQ(basis, Matrix{});
          } else if (k == 0) {
            for (int j = 0; j < n; ++j) {
              EXPECT_TRUE(SameValue(x[j + 1], exact.Particular[j])) << "x" << j + 1;
            }
          } else {
            for (int j = 0; j < n; ++j) {
              EXPECT_TRUE(SameValue(basis[0][j + 1], exact.Particular[j])) << "particular " << j;
              for (int c = 1; c <= k; ++c) {
                EXPECT_TRUE(SameValue(basis[c][j + 1], exact.Directions[c - 1][j]))
                    << "direction " << c << " component " << j + 1;
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace merko

namespace merko {
namespace {

using testing::Family;

struct FamilyCounts {
  int Systems = 0;
  int Unique = 0;
  int Flagged = 0;
};

// Systems as typed, against exact rational arithmetic: after the exact check no verdict is wrong
// and no vector off by more than 10^-6, in any family; outside the near-singular families the
// six-byte result is right already and the exact one never takes its place. The near-singular
// ones are flagged as ill-conditioned whenever one solution is reported.
class TypedSystems : public SolverProperty, public ::testing::WithParamInterface<Family> {};

TEST_P(TypedSystems, GetTheExactVerdictAndASolutionWithin1e6) {
  const Family family = GetParam();
  FamilyCounts counts;
  for (int n : {3, 5, 9}) {
    for (int trial = 0; trial < 60; ++trial) {
      const testing::DecimalSystem typed = testing::MakeSystem(family, n, rng);
      const auto size = static_cast<std::int16_t>(n);
      SCOPED_TRACE(::testing::Message()
                   << testing::FamilyName(family) << " n=" << n << " trial=" << trial);
      const ExactSolution exact = testing::SolveExactly(testing::ExactRows(typed), n);
      const Matrix entered = testing::Entered(typed);
      const SolveResult result = SolveSystem(console, quiet, entered, size);
      ASSERT_FALSE(result.SixByteOverflowed);
      ASSERT_FALSE(result.Overflowed());
      const Solution& reported = result.Reported();
      const int k = reported.FreeCount;
      const testing::Accuracy a = testing::Judge(k, reported.X, reported.Basis, exact);
      EXPECT_FALSE(a.WrongVerdict) << "verdict " << k << ", exactly " << exact.Verdict;
      EXPECT_FALSE(a.Off);
      if (!testing::IsNearSingular(family)) {
        EXPECT_EQ(result.Exact.Check, ExactCheck::Stands) << "the six-byte result was replaced";
      }
      const bool note = k == 0 && IsIllConditioned(entered, size);
      ++counts.Systems;
      counts.Unique += k == 0 ? 1 : 0;
      counts.Flagged += note ? 1 : 0;
    }
  }
  // The families are what they say: the near-singular ones are flagged, the others mostly not.
  if (testing::IsNearSingular(family)) {
    EXPECT_EQ(counts.Flagged, counts.Unique);
  } else {
    EXPECT_LE(counts.Flagged * 20, counts.Unique);
  }
}

INSTANTIATE_TEST_SUITE_P(Families, TypedSystems, ::testing::ValuesIn(testing::kFamilies),
                         [](const auto& info) {
                           std::string name = testing::FamilyName(info.param);
                           std::string out;
                           for (char c : name) {
                             if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                           }
                           return out;
                         });

}  // namespace
}  // namespace merko
