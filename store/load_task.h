#pragma once
// F3: the stored tasks listed page by page, and the chosen one loaded.

#include <cstdint>

#include "console/console.h"
#include "numeric/matrix.h"
#include "store/record_file.h"

namespace merko {

// True when a task was loaded: its matrix is then in `matrix` and its number of variables in
// `varCount`. Otherwise (the list left, a refused record, a file that cannot be opened) both are
// as they were.
[[nodiscard]] bool LoadTask(Console& console, Matrix& matrix, std::int16_t& varCount,
                            RecordFile& taskFile);

}  // namespace merko
