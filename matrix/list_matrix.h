#pragma once
// The augmented matrix as plain text lines on a text channel: per equation the coefficients, a
// vertical line and the right-hand side. No cursor positioning, so it works on the screen and on
// the printer alike.

#include <cstdint>

#include "console/text_channel.h"
#include "numeric/matrix.h"

namespace merko {

// Lists rows 1 to n, columns 1 to n + 1, each value in a field of 7 with 2 decimals; writing
// starts at the channel's current position. n of 0 or less writes nothing. The writes are
// stopping: a failed write ends the program with the I/O error stop.
void ListMatrix(TextChannel& channel, const Matrix& matrix, std::int16_t n);

}  // namespace merko
