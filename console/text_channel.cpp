/*
 * Turns each value into text and hands it, padding included, to the channel in at most one Deliver
 * call. The writers return no status: a failure is left pending, and further writes do nothing
 * while it is.
 */
#include "console/text_channel.h"

#include <string>

#include "console/io_error.h"
#include "numeric/format_real.h"

namespace merko {
namespace {

void Emit(TextChannel& channel, std::string_view text) {
  if (PendingIoError() != 0) return;
  int code = channel.Deliver(text);
  if (code != 0) SetIoError(code);
}

void EmitPadded(TextChannel& channel, std::string_view text, int width) {
  // The sign test comes first, since a negative width cast to size_t would turn huge. Width 5 and
  // a text of 2 give three blanks.
  if (width > 0 && static_cast<std::size_t>(width) > text.size()) {
    std::string padded(static_cast<std::size_t>(width) - text.size(), ' ');
    padded += text;
    Emit(channel, padded);
  } else {
    Emit(channel, text);
  }
}

}  // namespace

void WriteText(TextChannel& channel, std::string_view text, int width) {
  EmitPadded(channel, text, width);
}

void WriteChar(TextChannel& channel, std::uint8_t ch, int width) {
  char c = static_cast<char>(ch);
  EmitPadded(channel, std::string_view(&c, 1), width);
}

void WriteInteger(TextChannel& channel, long long value, int width) {
  EmitPadded(channel, std::to_string(value), width);
}

void WriteReal(TextChannel& channel, Extended value, int width, int decimals) {
  // FormatReal has already padded the text to width.
  Emit(channel, FormatReal(value, width, decimals));
}

void WriteNewLine(TextChannel& channel) { Emit(channel, "\r\n"); }

}  // namespace merko
