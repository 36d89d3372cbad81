#include "numeric/parse_real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace merko {
namespace {

struct ParseCase {
  std::string Text;
  long double Value;  // expected when accepted; 0 on an error
  int ErrorPosition;
};

TEST(ParseRealTest, TextsValuesAndErrorPositions) {
  const ParseCase cases[] = {
      {"1.5E2", 150.0L, 0},
      {".5", 0.5L, 0},
      {"1.5x", 0, 4},
      {"", 0, 1},
      {".", 0, 0},  // a lone point is a number: 0
      {"-", 0, 2},
      {"+", 0, 2},
      {" ", 0, 2},
      {"  7", 7.0L, 0},
      {"+3", 3.0L, 0},
      {"-3", -3.0L, 0},
      {"-.5", -0.5L, 0},
      {"5.", 5.0L, 0},
      {"1.E2", 100.0L, 0},
      {".E2", 0, 0},
      {"1e2", 100.0L, 0},
      {"1e+02", 100.0L, 0},
      {"1E-3", 1e-3L, 0},
      {"1e-2", 0.01L, 0},
      {"0.1", 0.1L, 0},
      {"3.14159", 3.14159L, 0},
      {"2.5e-1", 0.25L, 0},
      {"123456789012345678", 123456789012345678.0L, 0},
      {"1,5", 0, 2},
      {"1.2.3", 0, 4},
      {"12 ", 0, 3},  // nothing may follow, not even a blank
      {"1 000", 0, 2},
      {"--1", 0, 2},
      {"0x10", 0, 2},
      {"E5", 0, 1},
      {"\t1", 0, 1},  // only blanks are skipped
      {"\xFF", 0, 1},
      {"1E", 0, 3},  // the exponent's digits are missing
      {"1E+", 0, 4},
      {"1Ex", 0, 3},
      {"1E2x", 0, 4},
      // The exponent must lie between -4998 and 4998: the digit that leaves the range is the
      // first one not taken.
      {"1E5000", 0, 6},
      {"1E4999", 0, 6},
      {"1E-4999", 0, 7},
      {"1E-4998", 0, 0},  // underflows to 0, which is not an error
      {"0E4998", 0, 0},
      // The exponent is in range but the value is beyond extended precision: the error lies
      // after the text.
      {"1E4998", 0, 7},
      {"2E4932", 0, 7},
      {"-1E04998", 0, 9},
  };
  for (const ParseCase& c : cases) {
    const ParsedReal parsed = ParseReal(c.Text);
    EXPECT_EQ(parsed.ErrorPosition, c.ErrorPosition) << '"' << c.Text << '"';
    EXPECT_EQ(parsed.Value, c.Value) << '"' << c.Text << '"';
  }
}

TEST(ParseRealTest, ScalesExactlyWherePowersOfTenAreExact) {
  // Up to 19 digits are collected exactly, and a single multiplication or division by an exact
  // power of ten rounds only once: the result is the correctly rounded value.
  EXPECT_EQ(ParseReal("12345678901234567.89").Value, 12345678901234567.89L);
  EXPECT_EQ(ParseReal("0.000000000000000000000000001").Value, 1e-27L);
  EXPECT_EQ(ParseReal("1E27").Value, 1e27L);
  EXPECT_EQ(ParseReal("-7.25E-1").Value, -0.725L);
}

TEST(ParseRealTest, LargePowersOfTenStayCloseToTheTrueValue) {
  // Beyond 10^27 the power is no longer exact; it is built by squaring, a few roundings at
  // extended precision, far finer than the six-byte real's 40 bits.
  for (const char* text : {"1E4932", "1E38", "1.7E38", "3E-39", "1E-4900"}) {
    const ParsedReal parsed = ParseReal(text);
    ASSERT_EQ(parsed.ErrorPosition, 0) << text;
    const long double expected = std::strtold(text, nullptr);
    EXPECT_LE(std::fabs(parsed.Value - expected), std::fabs(expected) * 0x1p-58L) << text;
  }
}

TEST(ParseRealTest, TooManyDigitsOverflowWhileCollected) {
  const std::string digits = "1" + std::string(5000, '0');
  const ParsedReal parsed = ParseReal(digits);
  EXPECT_EQ(parsed.ErrorPosition, 5002);
  EXPECT_EQ(parsed.Value, 0.0L);
  // Many digits behind the point scale down in steps without an overflowing power.
  const ParsedReal small = ParseReal("0." + std::string(4990, '0') + "1E4980");
  EXPECT_EQ(small.ErrorPosition, 0);
  EXPECT_GT(small.Value, 0.0L);
  EXPECT_LT(small.Value, 1e-10L);
}

}  // namespace
}  // namespace merko
