#include "numeric/shortest_decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "console/edit_number.h"
#include "numeric/parse_real.h"
#include "support/table.h"

namespace merko {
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
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 20000; ++i) {
    Real6 value;
    for (auto& b : value.Bytes) b = static_cast<std::uint8_t>(byte(random));
    if (value.IsZero()) value.Bytes = {};  // an exponent of 0 is zero, whatever the fraction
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

}  // namespace
}  // namespace merko
