#pragma once
// The stopping places of the matrix editing (segment 3).

#include "console/io_error.h"

namespace merko::places {

inline constexpr IoPlace kEntryHeading{0x0003, 0x0010};
inline constexpr IoPlace kListElement{0x0003, 0x0020};
inline constexpr IoPlace kListLine{0x0003, 0x0021};

}  // namespace merko::places
