#pragma once
// Forward elimination with row exchange, in place, with the single-step trace.

#include <cstdint>

#include "console/console.h"
#include "numeric/matrix.h"
#include "solver/report_settings.h"

namespace merko {

// Brings rows 1 to n (2 <= n <= 9) into row echelon form: column by column a pivot row takes the
// next pivot, found by exchanging rows while it is 0 or below 2^-10 of the largest entry of the
// column in the rows left, and clears its column below; a column without a pivot is passed over.
// An updated entry left with at most 2^-28 of its larger operand, or with at most 2^-30 of the
// reach of its rounding errors (the largest magnitude that has flowed into it or into the product
// through the factor's own operands), is the remainder of a sum that exact arithmetic makes 0, and
// is stored as 0. With printer output the report's title comes first;
// the work window is cleared; in single-step mode every exchange and row operation is traced with
// the matrix and a pause. Returns false when a factor or an entry cannot be held in six bytes: the
// elimination stops there, with the matrix partly reduced and nothing more written.
[[nodiscard]] bool Eliminate(Console& console, const ReportSettings& report, Matrix& matrix,
                             std::int16_t n);

}  // namespace merko
