#pragma once
// Text channels and their writes: `Screen` (the console at its cursor) and the report channel.
// Every write drops its text while an I/O error is pending, and leaves the destination's error
// code pending when it fails.

#include <cstdint>
#include <string_view>

#include "numeric/real6.h"

namespace merko {

class TextChannel {
 public:
  virtual ~TextChannel() = default;
  // Delivers CP437 text; returns 0 or the error code of the failure.
  virtual int Deliver(std::string_view text) = 0;
};

// Each value right-aligned by leading blanks in a field of at least `width` characters; longer
// values are written whole; width 0 writes the value alone.
void WriteText(TextChannel& channel, std::string_view text, int width);
void WriteChar(TextChannel& channel, std::uint8_t ch, int width);
void WriteInteger(TextChannel& channel, long long value, int width);
void WriteReal(TextChannel& channel, Extended value, int width, int decimals);
// Characters 13 and 10.
void WriteNewLine(TextChannel& channel);

}  // namespace merko
