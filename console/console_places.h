#pragma once
// The stopping places of the console (segment 2).

#include "console/io_error.h"

namespace merko::places {

inline constexpr IoPlace kPausePrompt{0x0002, 0x0010};
inline constexpr IoPlace kPauseNewLine{0x0002, 0x0011};

}  // namespace merko::places
