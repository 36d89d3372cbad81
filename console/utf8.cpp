/*
 * Decodes and encodes UTF-8, six bits per continuation byte. Start sets from the lead byte how
 * many bytes are missing and which range the second must lie in, then Next takes them until none
 * is missing. NextCharacter runs both over a string, and AppendUtf8 goes the other way.
 */
#include "console/utf8.h"

namespace merko {

Utf8Decoder::Step Utf8Decoder::Start(std::uint8_t lead) {
  low_ = 0x80;
  high_ = 0xBF;
  if (lead < 0x80) {
    character_ = lead;
    missing_ = 0;
    return Step::Done;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    character_ = lead & 0x1Fu;
    missing_ = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    character_ = lead & 0x0Fu;
    missing_ = 2;
    if (lead == 0xE0) low_ = 0xA0;   // below: an overlong form
    if (lead == 0xED) high_ = 0x9F;  // above: a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    character_ = lead & 0x07u;
    missing_ = 3;
    if (lead == 0xF0) low_ = 0x90;   // below: an overlong form
    if (lead == 0xF4) high_ = 0x8F;  // above: beyond U+10FFFF
  } else {
    missing_ = 0;
    return Step::Invalid;
  }
  return Step::More;
}

Utf8Decoder::Step Utf8Decoder::Next(std::uint8_t byte) {
  // When no character is open missing_ is 0 and any byte is refused; a refusal changes no state.
  if (missing_ == 0 || byte < low_ || byte > high_) return Step::Invalid;
  character_ = (character_ << 6) | (byte & 0x3Fu);
  // Only the second byte can have a narrowed range; later ones may be anything from 80 to BF.
  low_ = 0x80;
  high_ = 0xBF;
  return --missing_ == 0 ? Step::Done : Step::More;
}

Utf8Character NextCharacter(std::string_view text, std::size_t at) {
  Utf8Decoder decoder;
  std::size_t end = at;
  Utf8Decoder::Step step = decoder.Start(static_cast<std::uint8_t>(text[end++]));
  while (step == Utf8Decoder::Step::More && end < text.size()) {
    step = decoder.Next(static_cast<std::uint8_t>(text[end]));
    // Leaving before the increment keeps the misfit out of Size: E2 82 41 gives Size 2.
    if (step == Utf8Decoder::Step::Invalid) break;
    ++end;
  }
  // Text that ends inside a character leaves step at More, which is not whole either.
  const bool whole = step == Utf8Decoder::Step::Done;
  return {whole, whole ? decoder.Character() : char32_t{0}, end - at};
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    // For example, U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace merko
