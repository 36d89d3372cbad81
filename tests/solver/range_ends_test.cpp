// Systems whose six-byte solve goes beyond the range: the exact solve settles them where every
// value of its result lies within the range, and the overflow stands where one does not; each
// against the test's own rational arithmetic on the typed decimals.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "solver/solve.h"
#include "support/scripted_terminal.h"
#include "support/table.h"
#include "tests/solver/exact_fraction.h"
#include "tests/solver/solver_support.h"
#include "tests/solver/system_families.h"

namespace merko {
namespace {

using testing::Fraction;
using testing::FractionRow;
using testing::TypedSystem;

struct RangeCase {
  const char* Name;
  std::vector<std::vector<std::string>> Rows;  // as typed
  ExactCheck Check;                            // Settled or Overflow
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.Name; }

std::vector<FractionRow> Exact(const std::vector<std::vector<std::string>>& rows) {
  std::vector<FractionRow> exact;
  for (const auto& row : rows) {
    FractionRow r;
    for (const std::string& text : row) r.push_back(Fraction::Decimal(text));
    exact.push_back(r);
  }
  return exact;
}

// A reported value against the exact one: the nearest six-byte value lies within 2^-40 of it,
// relative; below 2^-128 six bytes hold 0.
void ExpectRounded(const Real6& value, const Fraction& exact, const char* what, int j) {
  const Fraction smallest = Fraction::Binary(0x1p-128L);
  if (exact.Abs() < smallest) {
    EXPECT_TRUE(value.IsZero() || value.Value() == 0x1p-128L || value.Value() == -0x1p-128L)
        << what << " " << j << ": " << value.Value();
    return;
  }
  const Fraction error = (Fraction::Binary(value.Value()) - exact).Abs();
  EXPECT_FALSE(exact.Abs() * Fraction::Binary(0x1p-40L) < error)
      << what << " " << j << ": " << value.Value() << ", exactly " << exact.Value();
}

// The reported result against the exact solution set, value for value.
void ExpectExactResult(const Solution& reported, const testing::ExactSolution& exact, int n) {
  ASSERT_EQ(reported.FreeCount, exact.Verdict);
  if (exact.Verdict < 0) return;
  for (int j = 1; j <= n; ++j) {
    const Real6& value = exact.Verdict == 0 ? reported.X[j] : reported.Basis[0][j];
    ExpectRounded(value, exact.Particular[j - 1], "particular solution, component", j);
  }
  for (int c = 1; c <= exact.Verdict; ++c) {
    for (int j = 1; j <= n; ++j) {
      ExpectRounded(reported.Basis[c][j], exact.Directions[c - 1][j - 1], "direction", j);
    }
  }
}

class RangeEndsTest : public ::testing::Test {
 protected:
  testing::ScriptedTerminal term;
  Console console{term};
  const ReportSettings quiet{console.Screen(), OutputKind::Screen, false};
};

TEST_F(RangeEndsTest, AnOverflowIsSettledExactlyWhereTheResultLiesWithinTheRange) {
  const RangeCase cases[] = {
      // The elimination makes a22 about 2.9E38.
      {"elimination beyond, one solution near 1E-36",
       {{"8.09915034E36", "-2.330459049E37", "24.6"}, {"1.34373773E38", "-9.4E37", "3.42"}},
       ExactCheck::Settled},
      // The back substitution's running sum a12 x2 is about 9.7E38.
      {"back substitution beyond, one solution near 1E23",
       {{"2.733544359E17", "8.833761173E15", "3.9472838021E-7"},
        {"3.8E-14", "0.000098603", "-1.0859E19"}},
       ExactCheck::Settled},
      {"elimination beyond, the solution at the top of the range",
       {{"1", "1E38", "1.7E38"}, {"1", "-1E38", "1.7E38"}},
       ExactCheck::Settled},
      // x1 = 1E-68 is held as 0.
      {"elimination beyond, the solution below the range",
       {{"1E38", "1E38", "1E-30"}, {"1E38", "-1E38", "1E-30"}},
       ExactCheck::Settled},
      {"elimination beyond, a solution set",
       {{"1", "1E38", "1", "1"}, {"1", "-1E38", "1", "1"}, {"2", "0", "2", "2"}},
       ExactCheck::Settled},
      {"elimination beyond, no solution",
       {{"1", "1E38", "1", "1"}, {"1", "-1E38", "1", "1"}, {"2", "0", "2", "3"}},
       ExactCheck::Settled},
      // x3 = 1E60.
      {"elimination beyond, the solution beyond",
       {{"1", "1E38", "0", "1"}, {"1", "-1E38", "0", "1"}, {"0", "0", "1E-30", "1E30"}},
       ExactCheck::Overflow},
      // x2 = 1E60.
      {"back substitution beyond, the solution beyond",
       {{"1", "0", "0"}, {"0", "1E-30", "1E30"}},
       ExactCheck::Overflow},
  };
  for (const RangeCase& c : cases) {
    const testing::RowTrace row(c);
    const int n = static_cast<int>(c.Rows.size());
    const SolveResult result =
        SolveSystem(console, quiet, TypedSystem(c.Rows), static_cast<std::int16_t>(n));
    EXPECT_TRUE(result.SixByteOverflowed) << "the row is meant to go beyond six bytes";
    const testing::ExactSolution exact = testing::SolveExactly(Exact(c.Rows), n);
    ASSERT_EQ(testing::WithinSixBytes(exact), c.Check == ExactCheck::Settled)
        << "the row's own expectation against the rational solve";
    ASSERT_EQ(result.Exact.Check, c.Check);
    if (c.Check == ExactCheck::Settled) {
      EXPECT_TRUE(result.ShowsExact());
      ExpectExactResult(result.Reported(), exact, n);
    } else {
      EXPECT_EQ(result.Exact.Replacement.X, Vector{}) << "nothing to report";
    }
  }
}

// Typed systems at the range's ends, as the benchmark draws them: no solve stops at the range
// unless a value of the exact result lies beyond it, and an overflow that is settled reports the
// exact result.
TEST_F(RangeEndsTest, TypedSystemsStopOnlyWhereTheExactResultLiesBeyond) {
  std::mt19937_64 rng(28);
  int settled = 0;
  int beyond = 0;
  for (int n : {2, 3, 5, 9}) {
    for (int trial = 0; trial < 40; ++trial) {
      SCOPED_TRACE(::testing::Message() << "n=" << n << " trial=" << trial);
      const testing::DecimalSystem typed = testing::MakeSystem(testing::Family::RangeEnds, n, rng);
      const testing::ExactSolution exact = testing::SolveExactly(testing::ExactRows(typed), n);
      const SolveResult result =
          SolveSystem(console, quiet, testing::Entered(typed), static_cast<std::int16_t>(n));
      ASSERT_EQ(result.Overflowed(), !testing::WithinSixBytes(exact));
      beyond += result.Overflowed() ? 1 : 0;
      if (result.Exact.Check != ExactCheck::Settled) continue;
      ++settled;
      ExpectExactResult(result.Reported(), exact, n);
    }
  }
  // The family is what it says: both outcomes of an overflow occur.
  EXPECT_GT(settled, 10);
  EXPECT_GT(beyond, 10);
}

}  // namespace
}  // namespace merko
