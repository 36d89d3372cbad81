#pragma once
// Every stopping site of the program with its own fixed place, so that a "Runtime error" report
// names where it failed. Segments: 1 program shell, 2 console, 3 matrix editing, 4 task store,
// 5 solver. Offsets are fixed once given; new sites take new numbers.

#include "console/io_error.h"

namespace merko::places {

// Program shell
inline constexpr IoPlace kCreateTaskFile{0x0001, 0x0010};
inline constexpr IoPlace kCloseTaskFileAtStart{0x0001, 0x0011};
inline constexpr IoPlace kOpenOutputChannel{0x0001, 0x0012};
inline constexpr IoPlace kKeyLine{0x0001, 0x0020};

// Console
inline constexpr IoPlace kPausePrompt{0x0002, 0x0010};
inline constexpr IoPlace kPauseNewLine{0x0002, 0x0011};

// Matrix editing
inline constexpr IoPlace kEntryHeading{0x0003, 0x0010};
inline constexpr IoPlace kListElement{0x0003, 0x0020};
inline constexpr IoPlace kListLine{0x0003, 0x0021};

// Task store: list and load
inline constexpr IoPlace kListHeading{0x0004, 0x0010};
inline constexpr IoPlace kListEndTest{0x0004, 0x0011};
inline constexpr IoPlace kListRead{0x0004, 0x0012};
inline constexpr IoPlace kListPosition{0x0004, 0x0013};
inline constexpr IoPlace kListLineOut{0x0004, 0x0014};
inline constexpr IoPlace kListCount{0x0004, 0x0015};
inline constexpr IoPlace kLoadSeek{0x0004, 0x0016};
inline constexpr IoPlace kLoadRead{0x0004, 0x0017};
inline constexpr IoPlace kListClose{0x0004, 0x0018};
inline constexpr IoPlace kListCloseAtAbort{0x0004, 0x0019};
inline constexpr IoPlace kListLock{0x0004, 0x001A};
inline constexpr IoPlace kListUnlock{0x0004, 0x001B};
inline constexpr IoPlace kLoadLock{0x0004, 0x001C};
inline constexpr IoPlace kLoadUnlock{0x0004, 0x001D};
// Task store: delete
inline constexpr IoPlace kDeleteCount{0x0004, 0x0030};
inline constexpr IoPlace kDeleteCreateTemp{0x0004, 0x0031};
inline constexpr IoPlace kDeleteReopen{0x0004, 0x0032};
inline constexpr IoPlace kDeleteRecount{0x0004, 0x0033};
inline constexpr IoPlace kDeleteRead{0x0004, 0x0034};
inline constexpr IoPlace kDeletePosition{0x0004, 0x0035};
inline constexpr IoPlace kDeleteWrite{0x0004, 0x0036};
inline constexpr IoPlace kDeleteEndTest{0x0004, 0x0037};
inline constexpr IoPlace kDeleteCloseTask{0x0004, 0x0038};
inline constexpr IoPlace kDeleteCloseTemp{0x0004, 0x0039};
inline constexpr IoPlace kDeleteReplace{0x0004, 0x003A};
inline constexpr IoPlace kDeleteEraseTemp{0x0004, 0x003B};
inline constexpr IoPlace kDeleteFlush{0x0004, 0x003C};
inline constexpr IoPlace kDeleteCloseUnchanged{0x0004, 0x003D};
inline constexpr IoPlace kDeleteFlushDirectory{0x0004, 0x003E};
inline constexpr IoPlace kDeleteLock{0x0004, 0x003F};
inline constexpr IoPlace kDeleteWholeRecords{0x0004, 0x0040};
inline constexpr IoPlace kDeleteStatus{0x0004, 0x0041};
inline constexpr IoPlace kDeleteTempOwner{0x0004, 0x0042};

// Solver
inline constexpr IoPlace kTraceTitle{0x0005, 0x0010};
inline constexpr IoPlace kTraceLine{0x0005, 0x0011};
inline constexpr IoPlace kReportLine{0x0005, 0x0020};
inline constexpr IoPlace kPrintJobEnd{0x0005, 0x0030};

}  // namespace merko::places
