/*
 * Checks the conversion between code page 437 and Unicode in both directions, first code by code,
 * then with German words and box characters.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include "console/utf8.h"

namespace merko {
namespace {

TEST(Cp437, EveryCodeHasAPrintableGlyph) {
  for (int code = 0; code < 256; ++code) {
    char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    // Neither the control characters below 0x20 nor those from 0x7F to 0x9F will do, so codes such
    // as 0x1A need a picture of their own.
    EXPECT_TRUE(glyph >= 0x20 && !(glyph >= 0x7F && glyph < 0xA0)) << code;
  }
}

TEST(Cp437, TypedCharactersRoundTrip) {
  for (int code = 32; code < 256; ++code) {
    if (code == 127) continue;  // DEL is a key, not a typed character
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  }
  // What cannot be typed gives -1, Escape included although code 27 has a glyph; Cp437FromUtf8
  // puts a question mark instead.
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(0x1B), -1);
}

TEST(Cp437, ProgramTextsConvert) {
  EXPECT_EQ("Lösung ä ü ß Ä Ö Ü"_cp437, "L\x94sung \x84 \x81 \xE1 \x8E \x99 \x9A");
  std::string glyphs;
  for (std::uint8_t code : {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0x1A}) {
    AppendUtf8(glyphs, Cp437ToUnicode(code));
  }
  EXPECT_EQ(glyphs, "┌─┐│└┘→");
  EXPECT_EQ(Cp437FromUtf8("€"), "?");
}

TEST(PrintableText, BoxCharactersAndUmlautsBecomeUnicodeLineEndsStay) {
  EXPECT_EQ(PrintableText("L\x94sung \xDA\xBF\xB3\xC0\xD9 \x84\x8E\x81\xE1\r\n"),
            "Lösung ┌┐│└┘ äÄüß\r\n");
  EXPECT_EQ(PrintableText("\a   1-te"), "\a   1-te");
  EXPECT_EQ(PrintableText(""), "");
}

}  // namespace
}  // namespace merko
