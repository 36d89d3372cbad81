#include "console/edit_number.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/attributes.h"
#include "support/scripted_terminal.h"

namespace merko {
namespace {

using testing::RowAttributes;
using testing::RowText;
using testing::ScriptedTerminal;

// The field of element (1, 1) of the system display: window column 9, row 6 of the work window
// (screen columns 2 to 79, rows 4 to 23), that is screen column 10, row 9.
constexpr int kColumn = 9;
constexpr int kRow = 6;
constexpr int kScreenColumn = kColumn + 1;
constexpr int kScreenRow = kRow + 3;
constexpr int kWindowRight = 79;

Real6 Bytes(std::array<std::uint8_t, 6> bytes) {
  Real6 value;
  value.Bytes = bytes;
  return value;
}

std::string HexBytes(const Real6& value) {
  std::string text;
  for (std::uint8_t b : value.Bytes) {
    static const char* const kDigits = "0123456789ABCDEF";
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
    text += ' ';
  }
  return text;
}

struct Field {
  ScriptedTerminal Term;
  Console Con{Term};
  Real6 Value = Bytes({0x99, 1, 2, 3, 4, 5});  // anything but the expected results

  Field() { Con.SetWindow(2, 4, 79, 23); }
  void Run() { EditNumber(Con, kColumn, kRow, 6, 2, Value); }
};

struct EntryCase {
  std::string Typed;
  bool Rejected;  // two bells, then "2" is typed and accepted
  Real6 Stored;
  std::string Shown;
};

const Real6 kTwo = Bytes({0x82, 0, 0, 0, 0, 0});
const Real6 kZero{};

TEST(EditNumberTest, TypedTextStoredAndShown) {
  const std::string seventeenBlanks(17, ' ');
  const EntryCase cases[] = {
      {"1,5", false, Bytes({0x81, 0, 0, 0, 0, 0x40}), "  1.50"},
      {",5", false, Bytes({0x80, 0, 0, 0, 0, 0}), "  0.50"},
      {"-,5", false, Bytes({0x80, 0, 0, 0, 0, 0x80}), " -0.50"},
      {"1 000", false, Bytes({0x8A, 0, 0, 0, 0, 0x7A}), "1000.00"},
      {" - 2 , 5 ", false, Bytes({0x82, 0, 0, 0, 0, 0xA0}), " -2.50"},
      {".", false, kZero, "  0.00"},
      {",", false, kZero, "  0.00"},
      {"1E2", false, Bytes({0x87, 0, 0, 0, 0, 0x48}), "100.00"},
      {"1e2", false, Bytes({0x87, 0, 0, 0, 0, 0x48}), "100.00"},
      {"1,5E-3", false, ToReal6(0.0015L), "  0.00"},
      {"1,5,3", true, kTwo, "  2.00"},
      {"1.5,3", true, kTwo, "  2.00"},
      {"", true, kTwo, "  2.00"},
      {"      ", true, kTwo, "  2.00"},
      {"-", true, kTwo, "  2.00"},
      {"1x", true, kTwo, "  2.00"},
      {"x1", true, kTwo, "  2.00"},
      // The whole line counts, however long: nothing typed is cut away.
      {"1234567890123456789", false, Bytes({0xBD, 0xEF, 0xA3, 0x87, 0x10, 0x09}),
       "1234567890122833920.00"},
      {"1 2 3 4 5 6 7 8 9 0", false, Bytes({0x9F, 0x00, 0xA4, 0x05, 0x2C, 0x13}), "1234567890.00"},
      {seventeenBlanks + "12", false, Bytes({0x84, 0, 0, 0, 0, 0x40}), " 12.00"},
      {"1" + seventeenBlanks + "xyz", true, kTwo, "  2.00"},
      {".00000000000000001", false, Bytes({0x48, 0x37, 0x32, 0xAA, 0x77, 0x38}), "  0.00"},
      {"0.0000000000000001", false, ToReal6(1e-16L), "  0.00"},
      // Digits below the six-byte precision change nothing: the same bytes as 0.3333333333333333.
      {"0.33333333333333339999", false, Bytes({0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}), "  0.33"},
      {"0.3333333333333333", false, Bytes({0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}), "  0.33"},
      // Beyond the largest six-byte real: refused like a typing error.
      {"1E39", true, kTwo, "  2.00"},
      {"-1E39", true, kTwo, "  2.00"},
      {"1.8E38", true, kTwo, "  2.00"},
      {"1E5000", true, kTwo, "  2.00"},
      {"1.7E38", false, ToReal6(1.7e38L), " 1.70000000000001566E+0038"},
      // Below the smallest: stored as zero.
      {"1E-40", false, kZero, "  0.00"},
      {"-1E-40", false, kZero, "  0.00"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE("typed \"" + c.Typed + "\"");
    Field field;
    field.Term.Line(c.Typed);
    if (c.Rejected) {
      field.Term.Line("2");
    }
    field.Run();
    EXPECT_EQ(field.Term.KeysLeft(), 0U);
    EXPECT_EQ(field.Term.Bells().size(), c.Rejected ? 2U : 0U);
    EXPECT_EQ(HexBytes(field.Value), HexBytes(c.Stored));

    const ScreenModel& screen = field.Con.Model();
    const int end = kScreenColumn + static_cast<int>(c.Shown.size());
    EXPECT_EQ(RowText(screen, kScreenRow, kScreenColumn, end - 1), c.Shown);
    EXPECT_EQ(RowText(screen, kScreenRow, end, kWindowRight),
              std::string(static_cast<std::size_t>(kWindowRight - end + 1), ' '))
        << "the echo behind the value is wiped";
    std::vector<std::uint8_t> attributes = RowAttributes(screen, kScreenRow, kScreenColumn);
    for (int col = kScreenColumn; col <= kWindowRight; ++col) {
      EXPECT_EQ(attributes[static_cast<std::size_t>(col - kScreenColumn)],
                col < end ? kStatusAttribute : 7)
          << "column " << col;
    }
    EXPECT_EQ(field.Con.CursorColumn(), kColumn + static_cast<int>(c.Shown.size()));
    EXPECT_EQ(field.Con.CursorRow(), kRow);
    EXPECT_EQ(field.Con.Attribute(), 7);
  }
}

TEST(EditNumberTest, RejectedLineBlanksOnlyTheFieldAndLeavesItsEchoUntilAccepted) {
  Field field;
  ScreenModel& screen = field.Con.Model();
  // Something already on the whole row, the frame's columns included.
  field.Con.SetWindow(1, 1, 80, 25);
  field.Con.MoveCursor(1, kScreenRow);
  field.Con.Put(std::string(80, '#'));
  field.Con.SetWindow(2, 4, 79, 23);

  field.Term.Then([&] {
    EXPECT_EQ(RowText(screen, kScreenRow, kScreenColumn, kScreenColumn + 6), "      #");
    EXPECT_EQ(RowAttributes(screen, kScreenRow, kScreenColumn, kScreenColumn + 5),
              std::vector<std::uint8_t>(6, kStatusAttribute));
    EXPECT_EQ(screen.AbsoluteCursorColumn(), kScreenColumn);
    EXPECT_EQ(screen.AbsoluteCursorRow(), kScreenRow);
  });
  field.Term.Line("abcdefghijkl");
  field.Term.Then([&] {
    EXPECT_EQ(field.Term.Bells().size(), 2U);
    // Only six columns are blanked again; the rest of the rejected echo stays.
    EXPECT_EQ(RowText(screen, kScreenRow, kScreenColumn, kScreenColumn + 12), "      ghijkl#");
    EXPECT_EQ(screen.AbsoluteCursorColumn(), kScreenColumn);
    EXPECT_EQ(screen.AbsoluteCursorRow(), kScreenRow);
  });
  field.Term.Line("5");
  field.Run();

  EXPECT_EQ(field.Term.KeysLeft(), 0U);
  EXPECT_EQ(field.Value.Value(), 5.0L);
  EXPECT_EQ(RowText(screen, kScreenRow, 1, kWindowRight),
            std::string(kScreenColumn - 1, '#') + "  5.00" +
                std::string(kWindowRight - kScreenColumn - 5, ' '));
  // The frame's column stays untouched by the wipe.
  EXPECT_EQ(RowText(screen, kScreenRow, 80, 80), "#");
}

TEST(EditNumberTest, CleanedTextKeepsEveryCharacterButTheBlanks) {
  const struct {
    std::string In;
    std::string Out;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {" 1 2 ", "12"},
      {"1,5,3", "1.5,3"},
      {",,", "0.,"},
      {".5", "0.5"},
      {"-.5", "-.5"},
      {" ,5", "0.5"},
      {std::string(126, '7'), std::string(126, '7')},
      {"." + std::string(125, '9'), "0." + std::string(125, '9')},
      {std::string(18, ' ') + "5", "5"},
      {"1 2 3 4 5 6 7 8 9 0", "1234567890"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CleanNumberText(c.In), c.Out) << "\"" << c.In << "\"";
  }
}

// What a person would call a number: after the clean-up, an optional sign, digits with at most
// one point (a point alone counts as 0), an optional exponent with digits, nothing else; and the
// value must fit the six-byte real.
bool IsStorableNumber(const std::string& line, long double& value) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ' ') {
      text += line[i];
    }
  }
  bool commaSeen = false;
  for (char& c : text) {
    if (c == ',' && !commaSeen) {
      c = '.';
      commaSeen = true;
    }
  }
  if (!text.empty() && text[0] == '.') {
    text = "0" + text;
  }
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  std::size_t mantissa = 0;
  bool point = false;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || (text[i] == '.' && !point))) {
    point = point || text[i] == '.';
    ++i;
    ++mantissa;
  }
  if (mantissa == 0) {
    return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    std::size_t digits = 0;
    long exponent = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      exponent = exponent * 10 + (text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || exponent > 4998) {
      return false;
    }
  }
  if (i != text.size()) {
    return false;
  }
  // strtold reads "-." and "0.e5" as 0, as the field does.
  value = std::strtold(text.c_str(), nullptr);
  return std::fabs(value) <= 0x1.FFFFFFFFFEp126L;  // the largest six-byte real
}

TEST(EditNumberTest, ArbitraryLinesAreAcceptedOnlyWhenTheyAreNumbers) {
  std::mt19937 random(20261222);
  const std::string numberish = "0123456789 ,.eE+-";
  int accepted = 0;
  int rejected = 0;
  for (int round = 0; round < 3000; ++round) {
    // Every third line up to the longest a line may be, the others short enough to be numbers.
    std::uniform_int_distribution<int> length(0, round % 3 == 0 ? 126 : 18);
    std::string line(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : line) {
      // Mostly the characters of numbers, so that many lines come close to one.
      if (random() % 4 != 0) {
        c = numberish[random() % numberish.size()];
      } else {
        c = static_cast<char>(32 + random() % 224);
      }
    }
    SCOPED_TRACE("line \"" + line + "\"");
    Field field;
    for (char c : line) {
      field.Term.Key(static_cast<std::uint8_t>(c));
    }
    field.Term.Return();
    field.Term.Line("7");
    field.Run();

    long double expected = 0;
    if (IsStorableNumber(line, expected)) {
      ++accepted;
      ASSERT_EQ(field.Term.KeysLeft(), 2U) << "a number was refused";
      EXPECT_TRUE(field.Term.Bells().empty());
      if (expected == 0) {
        EXPECT_TRUE(field.Value.IsZero());
      } else if (std::fabs(expected) >= 0x1p-128L) {
        EXPECT_LE(std::fabs(field.Value.Value() - expected), std::fabs(expected) * 0x1p-39L);
      }
    } else {
      ++rejected;
      ASSERT_EQ(field.Term.KeysLeft(), 0U) << "a text that is no number was accepted";
      EXPECT_EQ(field.Term.Bells().size(), 2U);
      EXPECT_EQ(field.Value.Value(), 7.0L);
    }
    EXPECT_EQ(field.Con.Attribute(), 7);
  }
  // The generator must reach both outcomes for the property to mean anything.
  EXPECT_GT(accepted, 100);
  EXPECT_GT(rejected, 100);
}

}  // namespace
}  // namespace merko
