#pragma once
// F3: the stored tasks listed page by page, and the chosen one loaded.

#include <cstdint>

#include "console/console.h"
#include "numeric/matrix.h"
#include "store/record_file.h"

namespace merko {

void LoadTask(Console& console, Matrix& matrix, std::int16_t& varCount, RecordFile& taskFile);

}  // namespace merko
