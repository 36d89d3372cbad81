#pragma once
// The outcome of a solve on the output channel: the verdict, the solution vector in a bracketed
// column, or the solution set as a particular solution plus multiples of direction vectors.

#include <cstdint>

#include "console/console.h"
#include "numeric/matrix.h"
#include "solver/report_settings.h"
#include "solver/solve.h"

namespace merko {

// Writes the report of the result (Reported(): x or basis as BackSubstitute lays them out),
// starting at window row n + 7 on the screen. A printed report without the single-step trace
// starts with the listings of the entered system and of the reduced one (none when the six-byte
// solve went beyond the range). For one solution the number of decimals is asked in the status
// line unless the trace was on (then kDefaultDecimals) or the settings give it, and when the
// entered system is ill-conditioned a note follows the column on the next line (not after a
// six-byte solve that went beyond the range). An exact result ends with a note of its own on the
// line after the report, below the other note. Pre: the result is not beyond the range.
void ReportSolution(Console& console, const ReportSettings& report, const Matrix& entered,
                    const SolveResult& result);

// Whether the report notes that the entered system is ill-conditioned: one solution, from a
// six-byte solve that stayed within the range. The entered system decides, not the reduced one:
// its condition bounds the error of the whole six-byte solve.
[[nodiscard]] bool NotesIllConditioning(const Matrix& entered, const SolveResult& result);

}  // namespace merko
