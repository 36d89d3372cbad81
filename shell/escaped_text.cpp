#include "shell/escaped_text.h"

#include "console/utf8.h"

namespace merko {
namespace {

void AppendHex(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

bool Printable(char32_t ch) { return ch >= 0x20 && ch != 0x7F && (ch < 0x80 || ch > 0x9F); }

}  // namespace

std::string EscapedText(std::string_view text) {
  std::string out;
  Utf8Decoder decoder;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    Utf8Decoder::Step step = decoder.Start(static_cast<unsigned char>(text[i++]));
    while (step == Utf8Decoder::Step::More && i < text.size()) {
      step = decoder.Next(static_cast<unsigned char>(text[i]));
      if (step == Utf8Decoder::Step::Invalid) break;
      ++i;
    }
    if (step == Utf8Decoder::Step::Done && decoder.Character() == '\\') {
      out += "\\\\";
    } else if (step == Utf8Decoder::Step::Done && Printable(decoder.Character())) {
      out.append(text.substr(start, i - start));
    } else {
      // Each byte of what is no printable character; a byte that cut a sequence short begins
      // the next.
      for (std::size_t b = start; b < i; ++b) AppendHex(out, static_cast<unsigned char>(text[b]));
    }
  }
  return out;
}

}  // namespace merko
