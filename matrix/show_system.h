#pragma once
// The augmented matrix on screen as a grid: heading, column headings, equation numbers and every
// element in a fixed field. Element (i, j) stands at window column 7j + 2, row i + 5.

#include <cstdint>

#include "console/console.h"
#include "numeric/matrix.h"

namespace merko {

void ShowSystem(Console& console, Matrix matrix, std::int16_t n);

}  // namespace merko
