#pragma once
// The delete's file step: one record taken out of the task file by copying all others into the
// temporary file, which then takes the task file's place. Nothing here touches the screen; every
// failure ends the program with the I/O error stop.

#include <cstdint>

#include "store/record_file.h"

namespace merko {

enum class Removal {
  Removed,
  NoSuchTask,   // the file has fewer than k records by now
  ListChanged,  // the file is no longer the one remembered: k may name another task
  GivenUp,      // `wait` gave up while another program held the file
  Stopped,      // an ending signal came during the copy, which is gone again
};

// Takes record k out of the task file, which is open for writing at record 0, under an exclusive
// lock taken here; k counts the tasks before a torn tail (MeasureTasks), which the new file is
// without (with `wait` while another program holds the file). Only the file remembered
// (RecordFile::Remember) loses a record: k is a number of its list. The temporary file stands
// beside the file the task file's name leads to and takes its mode and, as far as the process
// may, its owner and group; the new file is remembered in place of the old. Whatever the result
// but Removed, the file is unchanged. The task file is closed on return. After Stopped the
// signal has ended the program, unless its handler returned.
Removal RemoveTask(RecordFile& taskFile, std::int64_t k, LockWait* wait = nullptr);

}  // namespace merko
