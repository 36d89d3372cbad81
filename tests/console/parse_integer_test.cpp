/*
 * Runs ParseInteger over a table of texts and compares both the success flag and the value, so a
 * refused text must also give 0.
 */
#include "console/parse_integer.h"

#include <gtest/gtest.h>

namespace merko {
namespace {

struct Case {
  const char* Text;
  bool Ok;
  std::int32_t Value;
};

TEST(ParseInteger, Table) {
  // Leading blanks, one sign and a $ before hexadecimal digits are taken, so "-$10" is -16, but a
  // trailing blank is refused. 2147483648 is one past the 32-bit range and fails instead of
  // wrapping.
  const Case cases[] = {
      {"7", true, 7},           {"  42", true, 42},
      {"+5", true, 5},          {"-1", true, -1},
      {"$1f", true, 31},        {"$1F", true, 31},
      {"-$10", true, -16},      {"2147483647", true, 2147483647},
      {"2147483648", false, 0}, {"99999999999999999999", false, 0},
      {"-", false, 0},          {"+", false, 0},
      {"", false, 0},           {"   ", false, 0},
      {"x", false, 0},          {"7 ", false, 0},
      {"1.5", false, 0},        {"$", false, 0},
      {"$g", false, 0},         {"1f", false, 0},
      {"0", true, 0},           {"007", true, 7},
  };
  for (const Case& c : cases) {
    ParsedInteger parsed = ParseInteger(c.Text);
    EXPECT_EQ(parsed.Ok, c.Ok) << '"' << c.Text << '"';
    EXPECT_EQ(parsed.Value, c.Value) << '"' << c.Text << '"';
  }
}

}  // namespace
}  // namespace merko
