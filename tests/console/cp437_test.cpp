#include "console/cp437.h"

#include <gtest/gtest.h>

namespace merko {
namespace {

TEST(Cp437, EveryCodeHasAPrintableGlyph) {
  for (int code = 0; code < 256; ++code) {
    char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(glyph >= 0x20 && !(glyph >= 0x7F && glyph < 0xA0)) << code;
  }
}

TEST(Cp437, TypedCharactersRoundTrip) {
  for (int code = 32; code < 256; ++code) {
    if (code == 127) continue;  // DEL is a key, not a typed character
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  }
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(0x1B), -1);
}

TEST(Cp437, ProgramTextsConvert) {
  EXPECT_EQ("Lösung ä ü ß Ä Ö Ü"_cp437, "L\x94sung \x84 \x81 \xE1 \x8E \x99 \x9A");
  EXPECT_EQ(Utf8FromCp437("\xDA\xC4\xBF\xB3\xC0\xD9\x1A"), "┌─┐│└┘→");
  EXPECT_EQ(Cp437FromUtf8("€"), "?");
}

}  // namespace
}  // namespace merko
