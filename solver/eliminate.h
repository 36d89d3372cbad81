#pragma once
// Forward elimination with row exchange, in place, with the single-step trace.

#include <cstdint>

#include "numeric/matrix.h"

namespace merko {

}  // namespace merko
