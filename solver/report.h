#pragma once
// The outcome of a solve on the output channel: the verdict, the solution vector in a bracketed
// column, or the solution set as a particular solution plus multiples of direction vectors.

#include <cstdint>

#include "console/console.h"
#include "numeric/matrix.h"
#include "solver/report_settings.h"

namespace merko {

// The verdict a report gives: the six-byte one, or the exact one that took its place.
struct ReportedResult {
  std::int16_t FreeCount = 0;  // -1 unsolvable, 0 one solution, k free variables
  bool Exact = false;          // x and basis hold the exact result, rounded to six bytes
};

// Writes the report of the result (x or basis as BackSubstitute lays them out), starting at window
// row n + 7 on the screen. A printed report without the single-step trace starts with the
// listings of the entered system (currentMatrix) and of the reduced one (matrix). For one solution
// the number of decimals is asked in the status line unless the trace was on (then 6) or the
// settings give it, and when the entered system is ill-conditioned a note follows the column on
// the next line. An exact result ends with a note of its own on the line after the report, below
// the other note.
void ReportSolution(Console& console, const ReportSettings& report, const Matrix& currentMatrix,
                    const Matrix& matrix, std::int16_t n, const ReportedResult& result,
                    const Vector& x, const Matrix& basis);

}  // namespace merko
