#pragma once
// Code page 437: the character set of every cell, title and text the program shows or prints.

#include <cstdint>
#include <string>
#include <string_view>

namespace merko {

// The Unicode glyph shown for a CP437 code. Codes 0..31 and 127 have their graphic glyphs
// (☺, ♪, →, ⌂ …), so no cell can ever reach a terminal as a control character; 0 shows as blank.
[[nodiscard]] char32_t Cp437ToUnicode(std::uint8_t code);

// The CP437 code of a typed character, or -1 when code page 437 has no such character.
// Printable ASCII maps to itself; control characters are not glyphs here and give -1.
[[nodiscard]] int UnicodeToCp437(char32_t ch);

// The CP437 code whose glyph (Cp437ToUnicode) is `ch`, the glyphs of the codes 1..31 and 127
// included, or -1 when no code has it: text written as glyphs reads back as the same codes. The
// blank gives 32, never 0.
[[nodiscard]] int Cp437FromGlyph(char32_t ch);

// UTF-8 text (as the program's literals are written) to CP437 bytes; characters without a
// CP437 code, and bytes that are no UTF-8, become '?'.
[[nodiscard]] std::string Cp437FromUtf8(std::string_view utf8);

// The codes the program writes one by one rather than inside a text.
namespace cp437 {
inline constexpr std::uint8_t kBell = 7;                // rings instead of being shown
inline constexpr std::uint8_t kRightArrow = 26;         // →
inline constexpr std::uint8_t kVertical = 179;          // │
inline constexpr std::uint8_t kDoubleRightTee = 185;    // ╣
inline constexpr std::uint8_t kDoubleVertical = 186;    // ║
inline constexpr std::uint8_t kDoubleTopRight = 187;    // ╗
inline constexpr std::uint8_t kTopRight = 191;          // ┐
inline constexpr std::uint8_t kBottomLeft = 192;        // └
inline constexpr std::uint8_t kDoubleTopLeft = 201;     // ╔
inline constexpr std::uint8_t kDoubleLeftTee = 204;     // ╠
inline constexpr std::uint8_t kDoubleHorizontal = 205;  // ═
inline constexpr std::uint8_t kBottomRight = 217;       // ┘
inline constexpr std::uint8_t kTopLeft = 218;           // ┌
}  // namespace cp437

// How PrintableText passes the control codes on.
enum class Controls {
  // As they are: the line ends (13, 10) and the other codes the program writes (the bell, 7).
  Raw,
  // As a text file has them, so that none reaches a terminal: a line end "\n", the carriage
  // return before it gone, the bell gone (a sound, on paper nothing), and any other code shown
  // as its glyph.
  TextFile,
};

// The text of a report as the spooler takes it, or as a text file holds it: UTF-8, code page
// 437's box characters and umlauts as their Unicode characters, the control codes as `controls`
// says.
[[nodiscard]] std::string PrintableText(std::string_view cp437, Controls controls = Controls::Raw);

// "Lösung"_cp437 is the CP437 byte string of a UTF-8 literal.
inline std::string operator""_cp437(const char* text, std::size_t length) {
  return Cp437FromUtf8(std::string_view(text, length));
}

}  // namespace merko
