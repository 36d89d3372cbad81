#pragma once
// Correction of single coefficients and right-hand sides of the current system, in place.

#include <cstdint>

#include "console/console.h"
#include "numeric/matrix.h"

namespace merko {

void CorrectSystem(Console& console, Matrix& matrix, std::int16_t n);

}  // namespace merko
