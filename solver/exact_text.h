#pragma once
// An exact component as a script reads it: "p/q" in lowest terms with q > 0, or "p" when q is 1.
// SymPy and Maxima write 1/3 where the six-byte report writes 0.333333.

#include <string>

#include "solver/exact_solve.h"

namespace merko {

// Pre: 1 <= j <= 9.
[[nodiscard]] std::string ExactComponentText(const ExactVector& vector, int j);

}  // namespace merko
