#pragma once
// The solution of a reduced system: the solution vector, or a particular solution with one
// direction vector per free variable.

#include <cstdint>

#include "numeric/matrix.h"

namespace merko {

// Classifies the matrix (row echelon form, as Eliminate leaves it) with CountFreeVariables and
// computes its solution:
// - one solution: x[1..n];
// - k free variables: basis row 0 is the particular solution with every free variable 0, and
//   basis row c (1..k) is the direction vector of the c-th free column counted from the right
//   (1.0 at its own variable, 0 at the other free ones), so that every solution is
//   row 0 + t1 * row 1 + ... + tk * row k. Columns 1 to n of rows 0 to k are written.
// - unsolvable: nothing is written.
// Returns false when a value cannot be held in six bytes; x and basis are then partly written.
[[nodiscard]] bool BackSubstitute(const Matrix& matrix, std::int16_t n, Vector& x, Matrix& basis);

}  // namespace merko
