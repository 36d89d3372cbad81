#pragma once
// The outcome of a solve on the output channel: the verdict, the solution vector in a bracketed
// column, or the solution set as a particular solution plus multiples of direction vectors.

#include <cstdint>

#include "console/console.h"
#include "numeric/matrix.h"
#include "solver/report_settings.h"

namespace merko {

// Writes the report of the reduced matrix with the results of BackSubstitute, starting at window
// row n + 7 on the screen. A printed report without the single-step trace starts with the
// listings of the entered system (currentMatrix) and of the reduced one. For one solution the
// number of decimals is asked in the status line unless the trace was on (then 6), and when the
// entered system is ill-conditioned a note follows the column on the next line.
void ReportSolution(Console& console, const ReportSettings& report, const Matrix& currentMatrix,
                    const Matrix& matrix, std::int16_t n, const Vector& x, const Matrix& basis);

}  // namespace merko
