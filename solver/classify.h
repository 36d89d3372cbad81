#pragma once
// Solvability of a reduced system.

#include <cstdint>

#include "numeric/matrix.h"

namespace merko {

// Judges a matrix in row echelon form, as Eliminate leaves it, by its rows whose coefficients
// are all exactly zero: -1 when one of them has a non-zero right-hand side (unsolvable),
// otherwise their number, which is the number of free variables (0: one solution).
[[nodiscard]] std::int16_t CountFreeVariables(const Matrix& matrix, std::int16_t n);

}  // namespace merko
