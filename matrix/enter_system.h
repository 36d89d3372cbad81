#pragma once
// New system entry: the number of variables, then the augmented matrix element by element.

#include <cstdint>

#include "console/console.h"
#include "numeric/matrix.h"

namespace merko {

void EnterSystem(Console& console, Matrix& matrix, std::int16_t& n);

}  // namespace merko
