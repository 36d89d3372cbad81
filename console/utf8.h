#pragma once
// UTF-8, read strictly: the one decoder for the program's own texts and for what the keyboard
// sends; and the one encoder for what goes to the terminal and the printer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace merko {

// Assembles one character from its bytes, one byte at a time. Strict: a lead byte must start a
// character (no lone continuation byte, no C0, C1 or F5..FF), and every continuation byte must
// fit the lead, so that no overlong form, no surrogate and nothing beyond U+10FFFF is taken.
class Utf8Decoder {
 public:
  enum class Step {
    Done,     // Character() is complete
    More,     // continuation bytes follow
    Invalid,  // the byte starts no character, or cannot continue the one begun
  };

  // The first byte of a character.
  Step Start(std::uint8_t lead);
  // The next byte of the character begun; on Invalid the byte is not part of it.
  Step Next(std::uint8_t byte);
  [[nodiscard]] char32_t Character() const { return character_; }

 private:
  char32_t character_ = 0;
  int missing_ = 0;
  // The range the next continuation byte must lie in.
  std::uint8_t low_ = 0x80;
  std::uint8_t high_ = 0xBF;
};

// One step of a walk over a string as UTF-8.
struct Utf8Character {
  bool Whole = false;      // the bytes are one character, by Utf8Decoder
  char32_t Character = 0;  // when Whole
  // The bytes taken, at least 1. When not Whole: a lead byte and the continuation bytes that fit
  // it; a byte that cannot continue the character is left to begin the next one.
  std::size_t Size = 1;
};

// The character of `text` that starts at `at`. Pre: at < text.size().
[[nodiscard]] Utf8Character NextCharacter(std::string_view text, std::size_t at);

// Appends the UTF-8 encoding of one code point.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace merko
