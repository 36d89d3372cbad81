#pragma once
// The delete's file step: one record taken out of the task file by copying all others into the
// temporary file, which then takes the task file's place. Nothing here touches the screen; every
// failure ends the program with the I/O error stop.

#include <cstdint>

#include "store/record_file.h"

namespace merko {

enum class Removal { Removed, NoSuchTask };

// Takes record k out of the task file, which is open for writing at record 0, under an exclusive
// lock taken here. The temporary file stands beside the file the task file's name leads to and
// takes its mode and, as far as the process may, its owner and group. NoSuchTask when the file
// has fewer than k records by now; the file is then unchanged. The task file is closed on return.
Removal RemoveTask(RecordFile& taskFile, std::int64_t k);

}  // namespace merko
