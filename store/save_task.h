#pragma once
// F2: the current system appended to the task file under a title.

#include <cstdint>

#include "console/console.h"
#include "numeric/matrix.h"
#include "store/record_file.h"

namespace merko {

void SaveTask(Console& console, Matrix matrix, std::int16_t varCount, RecordFile& taskFile);

}  // namespace merko
