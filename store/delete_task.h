#pragma once
// F4: one stored task removed.

#include "console/console.h"
#include "store/record_file.h"

namespace merko {

void DeleteTask(Console& console, RecordFile& taskFile);

}  // namespace merko
