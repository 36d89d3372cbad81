#pragma once
// The augmented matrix and the solution vector, as the program holds and stores them.

#include <array>

#include "numeric/real6.h"

namespace merko {

inline constexpr int kMatrixRows = 10;     // rows 0..9; equations are rows 1..n
inline constexpr int kMatrixColumns = 11;  // columns 0..10; right-hand side is column n + 1
// The largest system the matrix holds: rows 1 to 9, the right-hand side in column 10.
inline constexpr int kMaxVariables = kMatrixRows - 1;

// Element (i, j) is m[i][j]; 660 bytes when laid out row by row.
using Matrix = std::array<std::array<Real6, kMatrixColumns>, kMatrixRows>;

// Indexed 1..9; index 0 is unused.
using Vector = std::array<Real6, 10>;

}  // namespace merko
