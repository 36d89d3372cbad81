#pragma once
// --exact: the exact result after a report, a value a line, as fractions of the stored values.

#include <string>

#include "solver/solve.h"

namespace merko {

// "      x1 = 1/3" for each component of the solution; for a solution set the particular
// solution, then each direction vector under its parameter's letter ("      r:"), as the report
// names them. Nothing for an unsolvable system or a result beyond the range. UTF-8, "\n" ends.
[[nodiscard]] std::string ExactLines(const SolveResult& result);

}  // namespace merko
