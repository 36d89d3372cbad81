#pragma once
// The stopping places of the program shell and its commands (segment 1; the end of the
// solve command's print job has the solver's segment 5).

#include "console/io_error.h"

namespace merko::places {

inline constexpr IoPlace kKeyLine{0x0001, 0x0020};
inline constexpr IoPlace kPrintJobEnd{0x0005, 0x0030};

}  // namespace merko::places
