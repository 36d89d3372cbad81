#pragma once
// --json: a solve's result, or a stored task's line of --list, as one JSON object on a line.

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/matrix.h"
#include "solver/solve.h"

namespace merko {

// {"number": 1, "title": "Beispiel", "variables": 2}
[[nodiscard]] std::string TaskJsonLine(long number, std::string_view title, int variables);

// {"title", "variables", "verdict" ("unsolvable", "one" or "set"), "free", "solution",
// "directions", "exact": {"solution", "directions"}, "ill_conditioned", "exact_shown"}: the
// reported six-byte values as JSON numbers, their shortest decimals; the exact ones as strings
// "p/q". An unsolvable system has empty arrays and 0 free variables. A result beyond the range is
// {"title", "variables", "error": "overflow"}. `title` is UTF-8.
[[nodiscard]] std::string SolveJsonLine(std::string_view title, const Matrix& entered,
                                        const SolveResult& result);

}  // namespace merko
