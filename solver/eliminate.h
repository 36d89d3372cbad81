#pragma once
// Forward elimination with row exchange, in place, with the single-step trace.

#include <cstdint>

#include "console/console.h"
#include "numeric/matrix.h"
#include "solver/report_settings.h"

namespace merko {

// Brings rows 1 to n (2 <= n <= 9) into row echelon form: column by column a pivot row takes the
// next non-zero pivot, found by exchanging rows, and clears its column below; a column without a
// pivot is passed over. With printer output the report's title comes first; the work window is
// cleared; in single-step mode every exchange and row operation is traced with the matrix and a
// pause. Returns false when a factor or an entry cannot be held in six bytes: the elimination
// stops there, with the matrix partly reduced and nothing more written.
[[nodiscard]] bool Eliminate(Console& console, const ReportSettings& report, Matrix& matrix,
                             std::int16_t n);

}  // namespace merko
