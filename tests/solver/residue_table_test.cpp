// Systems on which six-byte rounding leaves a remainder where exact arithmetic gives 0, or whose
// pivot is tiny: the verdict and the solution or solution set, as typed, against exact rational
// arithmetic and against the answer written out.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "numeric/parse_real.h"
#include "solver/back_substitute.h"
#include "solver/classify.h"
#include "solver/eliminate.h"
#include "support/scripted_terminal.h"
#include "tests/solver/exact_fraction.h"
#include "tests/solver/system_families.h"

namespace merko {
namespace {

using testing::Fraction;
using testing::FractionRow;
using Texts = std::vector<std::vector<std::string>>;

struct ResidueCase {
  std::string Name;
  Texts System;  // as typed
  int K;
  Texts Answer;  // k = 0: the solution; k >= 1: basis rows 0..k
};

const std::vector<ResidueCase> kCases = {
    // 0 0 0 | -2/3 after the elimination: the remainder in a[3,3] is 0.
    {"ContradictionBehindARemainder",
     {{"-5", "0", "-5", "5"}, {"2", "3", "-1", "3"}, {"0", "1", "-1", "1"}},
     -1,
     {}},
    // The pivot 1e-30 would swamp the row below; it is exchanged.
    {"TinyFirstPivot", {{"1E-30", "1", "1"}, {"1", "1", "2"}}, 0, {{"1", "1"}}},
    // Exchanged, the tiny pivot's factor 1e-60 flushes to 0 instead of overflowing.
    {"TinyPivotAboveAHugeOne", {{"1E-30", "1", "1"}, {"1E30", "1", "1"}}, 0, {{"0", "1"}}},
    {"DependentDecimals",
     {{"0.1", "0.2", "0.3"}, {"0.3", "0.6", "0.9"}},
     1,
     {{"3", "0"}, {"-2", "1"}}},
    // a[2,2] is a remainder and a[3,2] exactly 0: column 2 has no pivot, x2 is free.
    {"RemainderInThePivotColumn",
     {{"0.1", "0.2", "0.3", "0.6"}, {"0.3", "0.6", "1.0", "1.9"}, {"0.2", "0.4", "0.5", "1.1"}},
     1,
     {{"3", "0", "1"}, {"-2", "1", "0"}}},
    // The remainder in a[2,3] would come back as a[3,3] = 3 * remainder, a pivot for x3.
    {"RemainderInANonPivotColumn",
     {{"0.1", "1", "0.3", "1.1"}, {"0.3", "2", "0.9", "2.3"}, {"0.2", "5", "0.6", "5.2"}},
     1,
     {{"1", "1", "0"}, {"-3", "0", "1"}}},
    // The first equation is the sum of the others. Column 1 leaves 0.0018 and -0.0018 in
    // column 2 of the rows below, what cancellation left of values near 2.4 and 5.5, so the
    // factor 1 between them, and every product with it, is uncertain from about its 30th bit on:
    // in column 2 the remainders in columns 3 and 4 keep 2^-27.9 of their operands and 2^-28.8
    // of all that flowed into them.
    {"DependentDecimalsThroughAnUncertainFactor",
     {{"-5.6", "7.9", "-14.0", "-6.2"},
      {"-1.7", "2.4", "-4.1", "3.3"},
      {"-3.9", "5.5", "-9.9", "-9.5"}},
     1,
     {{"4095", "2902", "0"}, {"-121", "-84", "1"}}},
    // The second equation is the sum of the others. Column 1 leaves 0.004 in column 3 of both
    // rows below, what cancellation left of 10.3 and 5.7; in column 2 the remainder of their
    // difference keeps 2^-27.9 of these operands, but only 2^-39 of the values they came from.
    {"DependentDecimalsThroughEarlierRemainders",
     {{"5.0", "7.2", "-4.6", "0.2"},
      {"11.2", "6.5", "-10.3", "2.4"},
      {"6.2", "-0.7", "-5.7", "2.2"}},
     1,
     {{"0.331948483589531", "-0.202742002492730", "0"},
      {"0.919401744910677", "0.000415454923141", "1"}}},
    {"RemainderOnlyInTheRightHandSide",
     {{"1", "2", "0.3"}, {"3", "6", "0.9"}},
     1,
     {{"0.3", "0"}, {"-2", "1"}}},
    // A true difference in the right-hand side stays, however small against its operands.
    {"ContradictionInTheRightHandSide", {{"1", "2", "0.3"}, {"3", "6", "1"}}, -1, {}},
    {"SmallContradictionInTheRightHandSide", {{"1", "2", "0.3"}, {"3", "6", "0.9000001"}}, -1, {}},
    // The first pivot is 0, so the first two rows change places, and what has flowed into each
    // entry goes with its row: 10^-7 is a true difference against the 0.003 it comes from, though
    // it is below 2^-30 of the 1000 that had flowed into the other row.
    {"SmallContradictionBehindAnExchange",
     {{"0", "1000", "1000", "1000"},
      {"1", "0.001", "0.002", "0.003"},
      {"1", "0.001", "0.002", "0.0030001"}},
     -1,
     {}},
};

void PrintTo(const ResidueCase& c, std::ostream* os) { *os << c.Name; }

FractionRow Exactly(const std::vector<std::string>& texts) {
  FractionRow row;
  for (const std::string& text : texts) row.push_back(Fraction::Decimal(text));
  return row;
}

class ResidueTable : public ::testing::TestWithParam<ResidueCase> {
 protected:
  testing::ScriptedTerminal term;
  Console console{term};
  ReportSettings quiet{console.Screen(), OutputKind::Screen, false};
};

TEST_P(ResidueTable, GetsTheExactVerdictAndSolution) {
  const ResidueCase& c = GetParam();
  const int n = static_cast<int>(c.System.size());
  const auto size = static_cast<std::int16_t>(n);
  std::vector<FractionRow> exactRows;
  Matrix m{};
  for (int i = 0; i < n; ++i) {
    exactRows.push_back(Exactly(c.System[i]));
    for (int j = 0; j <= n; ++j) m[i + 1][j + 1] = ToReal6(ParseReal(c.System[i][j]).Value);
  }
  const testing::ExactSolution exact = testing::SolveExactly(exactRows, n);
  ASSERT_EQ(exact.Verdict, c.K) << "the table's verdict is the exact one";

  ASSERT_TRUE(Eliminate(console, quiet, m, size));
  const int k = CountFreeVariables(m, size);
  ASSERT_EQ(k, c.K);
  Vector x{};
  Matrix basis{};
  ASSERT_TRUE(BackSubstitute(m, size, x, basis));
  EXPECT_FALSE(testing::Judge(k, x, basis, exact).Off);
  // The answer as written, to six-byte precision.
  auto near = [](const Real6& value, const std::string& text) {
    const Extended expected = ParseReal(text).Value;
    return std::fabs(value.Value() - expected) <= 1e-10L * (1 + std::fabs(expected));
  };
  if (k == 0) {
    for (int j = 1; j <= n; ++j) EXPECT_TRUE(near(x[j], c.Answer[0][j - 1])) << "x" << j;
  }
  for (int r = 0; k > 0 && r <= k; ++r) {
    for (int j = 1; j <= n; ++j) {
      EXPECT_TRUE(near(basis[r][j], c.Answer[r][j - 1])) << "basis[" << r << "," << j << "]";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, ResidueTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace merko
