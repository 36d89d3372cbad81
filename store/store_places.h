/*
 * Ties a failed file operation of the task store to the step it happened in. The code in
 * store/task_file.cpp passes one of these constants to CheckIo directly after the step, while that
 * step's error code is still pending. No two pairs here are equal, so a new place needs a second
 * number not yet used in its segment.
 */
#pragma once
// The stopping places of the task store (segment 4; the task file's preparation at start-up
// has the program shell's segment 1).

#include "console/io_error.h"

namespace merko::places {

// Start-up
inline constexpr IoPlace kCreateTaskFile{0x0001, 0x0010};
inline constexpr IoPlace kCloseTaskFileAtStart{0x0001, 0x0011};
inline constexpr IoPlace kRememberAtStart{0x0001, 0x0013};
// Reached only when start-up had to create the file, and then before kRememberAtStart despite the
// higher number.
inline constexpr IoPlace kFlushDirectoryAtStart{0x0001, 0x0014};

// List and load
inline constexpr IoPlace kListHeading{0x0004, 0x0010};
inline constexpr IoPlace kListFirstEndTest{0x0004, 0x0011};
inline constexpr IoPlace kListRead{0x0004, 0x0012};
// The position after a read serves as the task's number: after record 0 it is 1.
inline constexpr IoPlace kListPosition{0x0004, 0x0013};
inline constexpr IoPlace kListLineOut{0x0004, 0x0014};
inline constexpr IoPlace kLoadSeek{0x0004, 0x0016};
// Task k is record k - 1, and Seek makes no test against the length, so a number past the end
// fails here, not at kLoadSeek.
inline constexpr IoPlace kLoadRead{0x0004, 0x0017};
inline constexpr IoPlace kListClose{0x0004, 0x0018};
inline constexpr IoPlace kListCloseAtAbort{0x0004, 0x0019};
inline constexpr IoPlace kListLock{0x0004, 0x001A};
inline constexpr IoPlace kListUnlock{0x0004, 0x001B};
inline constexpr IoPlace kLoadLock{0x0004, 0x001C};
inline constexpr IoPlace kLoadUnlock{0x0004, 0x001D};
inline constexpr IoPlace kListRemember{0x0004, 0x001F};
inline constexpr IoPlace kListCloseGivenUp{0x0004, 0x0020};
// Covers the length, the position and the block reads of MeasureTasks together.
inline constexpr IoPlace kListMeasure{0x0004, 0x0021};

// Delete
inline constexpr IoPlace kDeleteCount{0x0004, 0x0030};
inline constexpr IoPlace kDeleteCreateTemp{0x0004, 0x0031};
inline constexpr IoPlace kDeleteRecount{0x0004, 0x0033};
inline constexpr IoPlace kDeleteRead{0x0004, 0x0034};
inline constexpr IoPlace kDeleteWrite{0x0004, 0x0036};
inline constexpr IoPlace kDeleteCloseTask{0x0004, 0x0038};
inline constexpr IoPlace kDeleteCloseTemp{0x0004, 0x0039};
inline constexpr IoPlace kDeleteReplace{0x0004, 0x003A};
inline constexpr IoPlace kDeleteFlush{0x0004, 0x003C};
inline constexpr IoPlace kDeleteCloseUnchanged{0x0004, 0x003D};
inline constexpr IoPlace kDeleteFlushDirectory{0x0004, 0x003E};
inline constexpr IoPlace kDeleteLock{0x0004, 0x003F};
inline constexpr IoPlace kDeleteStatus{0x0004, 0x0041};
inline constexpr IoPlace kDeleteTempOwner{0x0004, 0x0042};
inline constexpr IoPlace kDeleteCloseNoSuchTask{0x0004, 0x0044};
inline constexpr IoPlace kDeleteSameFile{0x0004, 0x0045};
inline constexpr IoPlace kDeleteCloseChanged{0x0004, 0x0046};
inline constexpr IoPlace kDeleteCloseGivenUp{0x0004, 0x0047};
inline constexpr IoPlace kDeleteRemember{0x0004, 0x0048};
inline constexpr IoPlace kDeleteCloseAtSignal{0x0004, 0x0049};

}  // namespace merko::places
