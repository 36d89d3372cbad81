#include "numeric/format_real.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace merko {
namespace {

// ---- An independent reference: exact decimal arithmetic on digit strings. ----

// Decimal digits, most significant first, of a non-negative integer.
using Digits = std::string;

Digits MultiplySmall(const Digits& a, std::uint32_t factor) {
  Digits result(a.size(), '0');
  std::uint64_t carry = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    const std::uint64_t t = static_cast<std::uint64_t>(a[i] - '0') * factor + carry;
    result[i] = static_cast<char>('0' + t % 10);
    carry = t / 10;
  }
  while (carry > 0) {
    result.insert(result.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
  return result;
}

Digits Add(const Digits& a, const Digits& b) {
  Digits result;
  int carry = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry != 0; ++i) {
    const int da = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
    const int db = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    const int t = da + db + carry;
    result.insert(result.begin(), static_cast<char>('0' + t % 10));
    carry = t / 10;
  }
  return result;
}

Digits StripLeadingZeros(const Digits& a) {
  const std::size_t first = a.find_first_not_of('0');
  return first == Digits::npos ? Digits{} : a.substr(first);
}

// A positive finite value exactly as integer * 10^-fractionDigits.
struct ExactDecimal {
  Digits Integer;
  int FractionDigits = 0;
};

ExactDecimal Expand(long double magnitude) {
  int exponent = 0;
  const long double mantissa = std::frexp(magnitude, &exponent);  // [0.5, 1)
  const auto significand = static_cast<std::uint64_t>(std::ldexp(mantissa, 64));
  int power = exponent - 64;  // magnitude = significand * 2^power
  ExactDecimal result;
  result.Integer = std::to_string(significand);
  if (power >= 0) {
    for (; power >= 30; power -= 30) {
      result.Integer = MultiplySmall(result.Integer, 1U << 30);
    }
    result.Integer = MultiplySmall(result.Integer, 1U << power);
  } else {
    // significand / 2^k = significand * 5^k / 10^k
    result.FractionDigits = -power;
    int k = -power;
    for (; k >= 13; k -= 13) {
      result.Integer = MultiplySmall(result.Integer, 1220703125U);  // 5^13
    }
    std::uint32_t rest = 1;
    for (; k > 0; --k) {
      rest *= 5;
    }
    result.Integer = MultiplySmall(result.Integer, rest);
  }
  result.Integer = StripLeadingZeros(result.Integer);
  return result;
}

std::string Reference(long double value, int width, int decimals) {
  const int d = std::clamp(decimals, 0, 18);
  std::string text;
  if (value == 0) {
    text = d > 0 ? "0." + std::string(static_cast<std::size_t>(d), '0') : "0";
  } else {
    const bool negative = value < 0;
    const ExactDecimal exact = Expand(std::fabs(value));
    // 18 significant digits, to nearest, ties to even: value ~ n * 10^scale.
    Digits n = exact.Integer;
    int scale = -exact.FractionDigits;
    if (n.size() > 18) {
      const Digits tail = n.substr(18);
      n.resize(18);
      scale += static_cast<int>(tail.size());
      const bool overHalf =
          tail[0] > '5' || (tail[0] == '5' && tail.find_first_not_of('0', 1) != Digits::npos);
      const bool half = tail[0] == '5' && tail.find_first_not_of('0', 1) == Digits::npos;
      if (overHalf || (half && (n.back() - '0') % 2 == 1)) {
        n = Add(n, "1");
      }
    }
    const int integerDigitsExact = static_cast<int>(exact.Integer.size()) - exact.FractionDigits;
    if (integerDigitsExact >= 37) {  // magnitude >= 10^36, exactly
      const int exponent = static_cast<int>(n.size()) - 1 + scale;
      const Digits mantissa = (n + std::string(18, '0')).substr(0, 18);
      char exponentText[16];
      std::snprintf(exponentText, sizeof exponentText, "%c%04d", exponent < 0 ? '-' : '+',
                    std::abs(exponent));
      text = std::string(negative ? "-" : " ") + mantissa[0] + "." + mantissa.substr(1) + "E" +
             exponentText;
    } else {
      // Round half up at d decimals: add half a unit of the last shown place, then truncate.
      const int fraction = std::max({-scale, d + 1, 0});
      Digits t = n + std::string(static_cast<std::size_t>(scale + fraction), '0');
      t = Add(t, "5" + std::string(static_cast<std::size_t>(fraction - d - 1), '0'));
      t.resize(t.size() - static_cast<std::size_t>(fraction - d));
      if (t.size() < static_cast<std::size_t>(d) + 1) {
        t.insert(0, static_cast<std::size_t>(d) + 1 - t.size(), '0');
      }
      Digits integer = StripLeadingZeros(t.substr(0, t.size() - static_cast<std::size_t>(d)));
      if (integer.empty()) {
        integer = "0";
      }
      text = (negative ? "-" : "") + integer;
      if (d > 0) {
        text += "." + t.substr(t.size() - static_cast<std::size_t>(d));
      }
    }
  }
  if (static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

// ---- The examples the screens and reports rely on. ----

struct FormatCase {
  long double Value;
  int Width;
  int Decimals;
  const char* Expected;
};

TEST(FormatRealTest, Examples) {
  const FormatCase cases[] = {
      {0.125L, 0, 2, "0.13"},  // 18-digit string rounded half-way up at the cut, not to even
      {-0.004L, 7, 2, "  -0.00"},
      {3.0L, 6, 2, "  3.00"},
      {3.0L, 1, 0, "3"},
      {0.8L, 0, 0, "1"},  // the first digit is itself the first cut digit: rounds
      {0.006L, 0, 2, "0.01"},
      {0.0006L, 0, 2, "0.00"},  // first digit further behind the cut
      {-0.0006L, 0, 2, "-0.00"},
      {-0.4L, 0, 0, "-0"},
      {1000.0L, 6, 2, "1000.00"},  // longer than the field: written whole
      {1000.0L, 3, 0, "1000"},
      {0.0L, 6, 2, "  0.00"},
      {-0.0L, 0, 2, "0.00"},
      {0.0L, 0, 0, "0"},
      {2.5L, 0, 0, "3"},
      {-2.5L, 4, 0, "  -3"},
      {99.5L, 0, 0, "100"},  // carry out of the first digit
      {999.96L, 0, 1, "1000.0"},
      {9.995L, 0, 2, "10.00"},
      {0.5L, 0, 25, "0.500000000000000000"},  // decimals above 18 count as 18
      {1.0L / 3, 0, 18, "0.333333333333333333"},
      {2.0L / 3, 0, 20, "0.666666666666666667"},
      {1e-5L, 0, 18, "0.000010000000000000"},
      {0x1p-128L, 0, 18, "0.000000000000000000"},
      {1e-40L, 8, 2, "    0.00"},
      // 19-digit integers: the 18-digit conversion rounds ties to even.
      {1000000000000000005.0L, 0, 0, "1000000000000000000"},
      {1000000000000000015.0L, 0, 0, "1000000000000000020"},
      {1234567890123.0L, 0, 2, "1234567890123.00"},
      // The literal 1e36L lies just below 10^36: still fixed notation.
      {1e36L, 0, 0, "1000000000000000000000000000000000000"},
      {0xC097CE7BC90715B4p56L, 0, 2, " 1.00000000000000000E+0036"},
      {0x1p120L, 30, 2, "     1.32922799578491587E+0036"},
      {-0x1p120L, 0, 2, "-1.32922799578491587E+0036"},
      {0x1.fffffffffep126L, 0, 2, " 1.70141183460314489E+0038"},
      {1e-4000L, 0, 2, "0.00"},
      {1e4000L, 0, 2, " 1.00000000000000000E+4000"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatReal(c.Value, c.Width, c.Decimals), c.Expected)
        << "value " << static_cast<double>(c.Value) << " width " << c.Width << " decimals "
        << c.Decimals;
  }
}

TEST(FormatRealTest, ReferenceAgreesWithTheExamples) {
  // The reference below is only trustworthy if it reproduces the hand-checked texts.
  EXPECT_EQ(Reference(0.125L, 0, 2), "0.13");
  EXPECT_EQ(Reference(0.8L, 0, 0), "1");
  EXPECT_EQ(Reference(0.0006L, 0, 2), "0.00");
  EXPECT_EQ(Reference(-0.004L, 7, 2), "  -0.00");
  EXPECT_EQ(Reference(1000000000000000015.0L, 0, 0), "1000000000000000020");
  EXPECT_EQ(Reference(0x1p120L, 0, 2), " 1.32922799578491587E+0036");
  EXPECT_EQ(Reference(1e36L, 0, 0), "1000000000000000000000000000000000000");
}

TEST(FormatRealTest, AgreesWithAnExactDecimalExpansion) {
  std::mt19937_64 random(1985);
  auto check = [&](long double value) {
    const int width = static_cast<int>(random() % 31);
    const int decimals = static_cast<int>(random() % 21);
    for (int d : {decimals, 0, 18}) {
      ASSERT_EQ(FormatReal(value, width, d), Reference(value, width, d))
          << std::hexfloat << value << " width " << width << " decimals " << d;
    }
  };
  for (int i = 0; i < 1500; ++i) {
    // Values a six-byte real can hold.
    Real6 r;
    const std::uint64_t bits = random();
    for (std::size_t b = 0; b < 6; ++b) {
      r.Bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    r.Bytes[0] = static_cast<std::uint8_t>(1 + random() % 255);
    check(r.Value());
    // Full 64-bit significands over a wider range.
    const long double significand =
        std::ldexp(static_cast<long double>(random() | (1ULL << 63)), -63);
    const int exponent = static_cast<int>(random() % 301) - 150;
    check((random() & 1) != 0 ? -std::ldexp(significand, exponent)
                              : std::ldexp(significand, exponent));
    // Short binary fractions hit exact half-way points of the decimal cut.
    const long double fraction = static_cast<long double>(random() % 200000) /
                                 static_cast<long double>(1U << (random() % 12));
    check((random() & 1) != 0 ? -fraction : fraction);
    // Decimal-looking values, as typed.
    check(static_cast<long double>(random() % 100000) / std::pow(10.0L, random() % 8));
  }
  // Around the switch to the scientific form.
  long double around = 0xC097CE7BC90715B4p56L;
  for (int i = 0; i < 4; ++i) {
    around = std::nextafter(around, 0.0L);
  }
  for (int i = 0; i < 8; ++i) {
    check(around);
    check(-around);
    around = std::nextafter(around, 1e40L);
  }
}

}  // namespace
}  // namespace merko
