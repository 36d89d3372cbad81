#pragma once
// The task file "MERKO.DAT": a headerless sequence of 694-byte task records.

#include "store/record_file.h"
#include "store/task_record.h"

namespace merko {

inline constexpr const char* kTaskFileName = "MERKO.DAT";
inline constexpr const char* kTempFileName = "MERKO.TMP";

// The start-up step: makes sure the task file exists. A missing file is created empty; an
// existing one is never cut, even when it cannot be opened now. A failure to create or close it
// ends the program with the I/O error stop.
void PrepareTaskFile(RecordFile& taskFile);

}  // namespace merko
