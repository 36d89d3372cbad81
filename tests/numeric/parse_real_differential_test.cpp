// The reading of a value against the previous, plainer reading (previous_parse_real.h): the same
// extended value, the same error position and the same six bytes for every text.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "numeric/parse_real.h"
#include "numeric/previous_parse_real.h"
#include "numeric/real6.h"

namespace merko {
namespace {

std::string Bits(Extended value) {
  unsigned char raw[10];
  std::memcpy(raw, &value, sizeof raw);
  std::string text;
  char hex[3];
  for (int i = 9; i >= 0; --i) {
    std::snprintf(hex, sizeof hex, "%02x", raw[i]);
    text += hex;
  }
  return text;
}

// Returns false after the first difference, so that a broken reading reports one text, not
// thousands.
bool ReadsAsBefore(const std::string& text) {
  const ParsedReal now = ParseReal(text);
  const ParsedReal before = previous::ParseReal(text);
  EXPECT_EQ(now.ErrorPosition, before.ErrorPosition) << "\"" << text << "\"";
  EXPECT_EQ(Bits(now.Value), Bits(before.Value)) << "\"" << text << "\"";
  Real6 storedNow;
  Real6 storedBefore;
  const bool okNow = StoreReal(now.Value, storedNow);
  const bool okBefore = previous::StoreReal(before.Value, storedBefore);
  EXPECT_EQ(okNow, okBefore) << "\"" << text << "\"";
  if (okNow && okBefore) {
    EXPECT_EQ(storedNow, storedBefore) << "\"" << text << "\"";
  }
  // The one call of the text reader: the same answer, and nothing stored unless it stores.
  Real6 storedInOne;
  storedInOne.Bytes = {1, 2, 3, 4, 5, 6};
  const Real6 untouched = storedInOne;
  const StoredReal inOne = ParseStoredReal(text, storedInOne);
  EXPECT_EQ(inOne.ErrorPosition, before.ErrorPosition) << "\"" << text << "\"";
  EXPECT_EQ(inOne.Stored, before.ErrorPosition == 0 && okBefore) << "\"" << text << "\"";
  EXPECT_EQ(storedInOne, inOne.Stored ? storedBefore : untouched) << "\"" << text << "\"";
  return inOne.ErrorPosition == before.ErrorPosition && now.ErrorPosition == before.ErrorPosition &&
         Bits(now.Value) == Bits(before.Value) && okNow == okBefore &&
         (!okNow || storedNow == storedBefore);
}

std::string Digits(std::mt19937_64& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
  return text;
}

// A decimal as a script or a person writes one, now and then with a slip: 1 to 30 digits before
// and after the point, signs, exponents near and beyond the limits, a comma or a blank inside.
std::string RandomText(std::mt19937_64& random) {
  std::string text;
  if (random() % 8 == 0) text += std::string(random() % 3, ' ');
  const int sign = static_cast<int>(random() % 4);
  if (sign == 1) text += '-';
  if (sign == 2) text += '+';
  const int whole = static_cast<int>(random() % 31);
  const int behind = random() % 3 == 0 ? 0 : static_cast<int>(random() % 31);
  if (random() % 6 == 0) text += std::string(random() % 25, '0');
  text += Digits(random, whole);
  if (behind > 0 || random() % 8 == 0) {
    text += random() % 40 == 0 ? ',' : '.';
    text += Digits(random, behind);
  }
  if (random() % 3 == 0) {
    text += random() % 2 == 0 ? 'E' : 'e';
    const int expSign = static_cast<int>(random() % 3);
    if (expSign == 1) text += '-';
    if (expSign == 2) text += '+';
    static const int kExponents[] = {0,  1,    9,    27,   28,   37,   38,   39,   40,
                                     60, 4931, 4932, 4950, 4951, 4965, 4998, 4999, 5000};
    const int pick = static_cast<int>(random() % 24);
    text += pick < 18 ? std::to_string(kExponents[pick]) : Digits(random, 1 + pick % 4);
  }
  if (random() % 50 == 0) text.insert(random() % (text.size() + 1), 1, ' ');
  return text;
}

TEST(ParseRealDifferentialTest, RandomDecimalsReadAsBefore) {
  std::mt19937_64 random(20270102);
  for (int k = 0; k < 150000; ++k) {
    if (!ReadsAsBefore(RandomText(random))) return;
  }
}

// Each stored value written with 1 to 30 significant digits and read back; the midpoints of two
// neighbouring six-byte values, which round away from zero, and just beside them.
TEST(ParseRealDifferentialTest, StoredValuesTiesAndRangeEndsReadAsBefore) {
  std::mt19937_64 random(437);
  std::vector<std::string> texts = {
      "1.7014118346046923E38",
      "1.701411834604692317316873037158841057E38",
      "1.7014118346E38",
      "1.70141183460469E38",
      "1.7E38",
      "1.8E38",
      "2.938735877055718769921841343055614194547E-39",
      "2.9E-39",
      "1.4E-39",
      "1.189731495357231765E4932",
      "1.2E4932",
      "3.6E-4951",
      "1E-4951",
      "18446744073709551615",
      "18446744073709551616",
      "18446744073709551617",
      "36893488147419103233",
      "9999999999999999999",
      "10000000000000000000",
      "99999999999999999999",
      "0.0000000000000000000000000001",
      "000000000000000000000000000012.5",
      "1E-4998",
      "0E4998",
  };
  for (int k = 0; k < 20000; ++k) {
    Real6 a;
    a.Bytes[0] = static_cast<std::uint8_t>(1 + random() % 255);
    for (std::size_t i = 1; i < 6; ++i) a.Bytes[i] = static_cast<std::uint8_t>(random());
    Real6 b = a;
    if (b.Bytes[1] != 0xFF) ++b.Bytes[1];
    const Extended mid = (a.Value() + b.Value()) / 2;
    char text[96];
    for (int digits = 1; digits <= 30; digits += 1 + static_cast<int>(random() % 4)) {
      std::snprintf(text, sizeof text, "%.*Le", digits - 1, a.Value());
      texts.emplace_back(text);
    }
    for (int digits : {20, 25, 30, 40, 60}) {
      std::snprintf(text, sizeof text, "%.*Le", digits - 1, mid);
      texts.emplace_back(text);
      std::snprintf(text, sizeof text, "%.*Lf", digits % 30, mid);
      texts.emplace_back(text);
    }
  }
  for (const std::string& text : texts) {
    if (!ReadsAsBefore(text)) return;
  }
}

}  // namespace
}  // namespace merko
