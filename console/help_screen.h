#pragma once
// The help screen behind F1: purpose, the function keys and hints on operation.

#include "console/console.h"

namespace merko {

void ShowHelp(Console& console);

}  // namespace merko
