#include "numeric/shortest_decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "console/edit_number.h"
#include "numeric/parse_real.h"
#include "numeric/powers.h"
#include "numeric/previous_shortest_decimal.h"
#include "support/random_real6.h"
#include "support/table.h"

namespace merko {

// A failing comparison shows the decimal as digits and exponent.
inline void PrintTo(const DecimalNumber& number, std::ostream* os) {
  *os << (number.Negative ? "-" : "") << number.Digits << "E" << number.Exponent;
}

namespace {

using testing::ExpectResultMatches;
using testing::TestCase;

// The six bytes the entry field stores for a typed text.
Real6 Typed(const std::string& text) {
  const ParsedReal parsed = ParseReal(CleanNumberText(text));
  Real6 value;
  EXPECT_EQ(parsed.ErrorPosition, 0) << text;
  EXPECT_TRUE(StoreReal(parsed.Value, value)) << text;
  return value;
}

// Typed text, as the entry-field tests type it, and the decimal its six bytes stand for.
TEST(ShortestDecimalTest, TypedTextGivesBackTheDecimalMeant) {
  const TestCase<std::string, std::string> cases[] = {
      {"1,5", "1.5"},
      {",5", "0.5"},
      {"-,5", "-0.5"},
      {"1 000", "1000"},
      {" - 2 , 5 ", "-2.5"},
      {".", "0"},
      {"1E2", "100"},
      {"1,5E-3", "0.0015"},
      {"0.1", "0.1"},
      {"-0.3", "-0.3"},
      {"1 2 3 4 5 6 7 8 9 0", "1234567890"},
      {"0.333333333333", "0.333333333333"},
      {"1.000000001", "1.000000001"},
      {"2.000000001", "2.000000001"},
      {"0.125", "0.125"},
      {"1E-7", "1E-7"},
      {"0.000001", "0.000001"},
      {"123456789012", "123456789012"},
      {"1234567890123", "1.234567890124E12"},  // odd integers above 2^40 are not held
      {"12345678901", "12345678901"},
      {"1.7E38", "1.7E38"},
      {"-1E-30", "-1E-30"},
      {"3E30", "3E30"},
      // More digits than six bytes keep: the decimal is the one the bytes stand for.
      {"0.3333333333333333", "0.3333333333335"},
      {"0.33333333333333339999", "0.3333333333335"},
      {".00000000000000001", "1E-17"},
      {"1234567890123456789", "1.234567890123E18"},
      {"3.14159265358979", "3.14159265359"},
  };
  for (const auto& row : cases) {
    ExpectResultMatches(DecimalText(ShortestDecimal(Typed(row.Input))), row);
  }
}

TEST(ShortestDecimalTest, TextFormsReadBackAsTheNumber) {
  const TestCase<DecimalNumber, std::string> cases[] = {
      {{false, "", 0}, "0"},           {{false, "15", -1}, "1.5"},
      {{true, "25", -1}, "-2.5"},      {{false, "1", -6}, "0.000001"},
      {{false, "1", -7}, "1E-7"},      {{false, "123", -8}, "0.00000123"},
      {{false, "123", -9}, "1.23E-7"}, {{false, "1", 11}, "100000000000"},
      {{false, "1", 12}, "1E12"},      {{true, "17", 37}, "-1.7E38"},
      {{false, "5", -39}, "5E-39"},
  };
  for (const auto& row : cases) {
    ExpectResultMatches(DecimalText(row.Input), row);
  }
}

// Every six-byte value comes back as itself through its text, in at most 14 digits.
TEST(ShortestDecimalTest, EverySixByteValueRoundTrips) {
  std::mt19937_64 random(20261225);
  for (int i = 0; i < 20000; ++i) {
    const Real6 value = testing::RandomReal6(random);
    const DecimalNumber decimal = ShortestDecimal(value);
    ASSERT_LE(decimal.Digits.size(), 14U) << DecimalText(decimal);
    const std::string text = DecimalText(decimal);
    const ParsedReal parsed = ParseReal(text);
    Real6 back;
    ASSERT_EQ(parsed.ErrorPosition, 0) << text;
    ASSERT_TRUE(StoreReal(parsed.Value, back)) << text;
    ASSERT_EQ(back, value) << text;
  }
}

// Forty bits tell every decimal of 11 significant digits apart: a typed one is given back as
// typed, so the exact solve works on the numbers the user meant.
TEST(ShortestDecimalTest, ElevenDigitDecimalsComeBackAsTyped) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> length(1, 11);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> power(-37, 26);
  for (int i = 0; i < 20000; ++i) {
    DecimalNumber typed;
    typed.Negative = (i % 2) != 0;
    const int count = length(random);
    typed.Digits += static_cast<char>('1' + digit(random) % 9);
    for (int k = 1; k < count; ++k) typed.Digits += static_cast<char>('0' + digit(random));
    while (typed.Digits.size() > 1 && typed.Digits.back() == '0') typed.Digits.pop_back();
    typed.Exponent = power(random);
    const std::string text = DecimalText(typed);
    ASSERT_EQ(ShortestDecimal(Typed(text)), typed) << text;
  }
}

// A six-byte value by its fields: the biased exponent (1 to 255) and the 39 fraction bits.
struct Fields {
  int Exponent = 0;
  std::uint64_t Fraction = 0;
  bool Negative = false;
  friend void PrintTo(const Fields& f, std::ostream* os) {
    *os << (f.Negative ? "-" : "") << "exponent " << f.Exponent << ", fraction " << f.Fraction;
  }
};

constexpr std::uint64_t kAllOnes = (std::uint64_t{1} << kFractionBits) - 1;

Real6 FromFields(const Fields& f) {
  Real6 value;
  value.Bytes[0] = static_cast<std::uint8_t>(f.Exponent);
  std::uint64_t bits = f.Fraction | (f.Negative ? std::uint64_t{1} << kFractionBits : 0);
  for (std::size_t i = 1; i <= 5; ++i, bits >>= 8) value.Bytes[i] = static_cast<std::uint8_t>(bits);
  return value;
}

// Around each power of two the value below lies half as far as the one above, so the interval
// that stores as the power reaches a quarter of a unit down and half a unit up; the smallest
// power has nothing below it but zero. Rows: the value just below 2^k, 2^k, the value just
// above.
TEST(ShortestDecimalTest, NeighboursOfPowersOfTwo) {
  const TestCase<Fields, std::string> cases[] = {
      {{1, 0}, "2.938735877056E-39"},  // 2^-128: ...055E-39 lies below it, where zero is stored
      {{1, 1}, "2.93873587706E-39"},
      {{1, kAllOnes}, "5.877471754106E-39"},
      {{2, 0}, "5.87747175411E-39"},
      {{2, 1}, "5.87747175412E-39"},
      {{119, kAllOnes}, "0.001953124999998"},
      {{120, 0}, "0.001953125"},
      {{120, 1}, "0.001953125000004"},
      {{127, kAllOnes}, "0.4999999999995"},
      {{128, 0}, "0.5"},
      {{128, 1}, "0.500000000001"},
      {{128, kAllOnes}, "0.999999999999"},
      {{129, 0}, "1"},
      {{129, 1}, "1.000000000002"},
      {{129, kAllOnes}, "1.999999999998"},
      {{130, 0}, "2"},
      {{130, 1}, "2.000000000004"},
      {{131, kAllOnes}, "7.99999999999"},
      {{132, 0}, "8"},
      {{132, 1}, "8.00000000001"},
      {{138, kAllOnes}, "1023.999999999"},
      {{139, 0}, "1024"},
      {{139, 1}, "1024.000000002"},
      {{149, kAllOnes}, "2097151.999998"},
      {{150, 0}, "2097152"},
      {{150, 1}, "2097152.000004"},
      {{167, kAllOnes}, "549755813887.5"},
      {{168, 0}, "549755813888"},
      {{168, 1}, "549755813889"},
      {{168, kAllOnes}, "1.099511627775E12"},
      {{169, 0}, "1.099511627776E12"},
      {{169, 1}, "1.099511627778E12"},
      {{169, kAllOnes}, "2.19902325555E12"},
      {{170, 0}, "2.199023255552E12"},
      {{170, 1}, "2.199023255556E12"},
      {{199, kAllOnes}, "2.361183241433E21"},
      {{200, 0}, "2.361183241435E21"},
      {{200, 1}, "2.36118324144E21"},
      {{249, kAllOnes}, "2.658455991567E36"},
      {{250, 0}, "2.65845599157E36"},
      {{250, 1}, "2.658455991575E36"},
      {{254, kAllOnes}, "8.507059173016E37"},
      {{255, 0}, "8.50705917302E37"},
      {{255, 1}, "8.50705917304E37"},
      {{255, kAllOnes}, "1.701411834603E38"},  // the largest magnitude
      {{132, 1, true}, "-8.00000000001"},
      // 9.31322574615E-10 and 1.84467440737E19 lie more than a quarter unit below the power:
      // they store as the value below it.
      {{99, 0}, "9.31322574616E-10"},
      {{193, 0}, "1.844674407371E19"},
  };
  for (const auto& row : cases) {
    ExpectResultMatches(DecimalText(ShortestDecimal(FromFields(row.Input))), row);
  }
}

// Just below 2, a unit of the last bit is wider than one of the 12th decimal: two 13-digit
// decimals store as the same value, and the one nearer the value is given. In the first three
// rows the nearer one is the upper one, in the others the lower one.
TEST(ShortestDecimalTest, NearestOfTwoThatStoreAsTheValue) {
  struct Row {
    Fields Input;
    std::string Nearest;
    std::string Other;  // stores as the same value, further from it
  };
  const Row rows[] = {
      {{129, 549755618388}, "1.999999644388", "1.999999644387"},
      {{129, 549755464236}, "1.999999363987", "1.999999363986"},
      {{129, 549755170728}, "1.999998830099", "1.999998830098"},
      {{129, 549755699562}, "1.999999792042", "1.999999792043"},
      {{129, 549754896663}, "1.999998331577", "1.999998331578"},
      {{129, 549755175343}, "1.999998838493", "1.999998838494"},
  };
  for (const Row& row : rows) {
    const testing::RowTrace trace(row.Input);
    const Real6 value = FromFields(row.Input);
    EXPECT_EQ(DecimalText(ShortestDecimal(value)), row.Nearest);
    EXPECT_EQ(Typed(row.Other), value);
  }
}

// The one-pass search gives, byte for byte, what the search length by length gave: at every edge
// of the range and of each binade, near every power of ten, and at random. The writers that
// append in place give its text after what the string held, within the longest length.
TEST(ShortestDecimalTest, MatchesTheSearchLengthByLength) {
  std::vector<Real6> values;
  for (int e = 1; e <= 255; ++e) {
    for (const std::uint64_t f :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, kAllOnes - 1, kAllOnes}) {
      values.push_back(FromFields({e, f}));
      values.push_back(FromFields({e, f, true}));
    }
  }
  for (int p = -38; p <= 38; ++p) {
    const Real6 power = ToReal6(ScaledByTen(1, p));
    std::uint64_t fraction = 0;
    for (std::size_t i = 5; i >= 1; --i) fraction = (fraction << 8) | power.Bytes[i];
    fraction &= kAllOnes;
    for (std::uint64_t step = 0; step <= 3; ++step) {
      if (fraction >= step) values.push_back(FromFields({power.Bytes[0], fraction - step}));
      if (fraction + step <= kAllOnes)
        values.push_back(FromFields({power.Bytes[0], fraction + step}));
    }
  }
  std::mt19937_64 random(19);
  for (int i = 0; i < 100000; ++i) values.push_back(testing::RandomReal6(random));
  for (const Real6& value : values) {
    const DecimalNumber expected = previous::ShortestDecimal(value);
    ASSERT_EQ(ShortestDecimal(value), expected)
        << DecimalText(expected) << " bytes " << ::testing::PrintToString(value.Bytes);
    const std::string text = DecimalText(expected);
    ASSERT_LE(text.size(), kShortestDecimalLength) << text;
    std::string appended = "x";
    AppendShortestDecimal(value, appended);
    ASSERT_EQ(appended, "x" + text);
    appended = "x";
    AppendDecimalText(expected, appended);
    ASSERT_EQ(appended, "x" + text);
  }
}

}  // namespace
}  // namespace merko
