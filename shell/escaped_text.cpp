#include "shell/escaped_text.h"

#include "console/utf8.h"

namespace merko {
namespace {

bool Printable(char32_t ch) { return ch >= 0x20 && ch != 0x7F && (ch < 0x80 || ch > 0x9F); }

}  // namespace

std::string EscapedText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character next = NextCharacter(text, i);
    if (next.Whole && next.Character == '\\') {
      out += "\\\\";
    } else if (next.Whole && Printable(next.Character)) {
      out.append(text.substr(i, next.Size));
    } else {
      // Each byte of what is no printable character; a byte that cut a sequence short begins
      // the next.
      for (std::size_t b = i; b < i + next.Size; ++b) {
        AppendEscapedByte(out, static_cast<unsigned char>(text[b]));
      }
    }
    i += next.Size;
  }
  return out;
}

void AppendEscapedByte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

}  // namespace merko
