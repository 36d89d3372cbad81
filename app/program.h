#pragma once
// The whole run: start-up, the menu until the end is confirmed, and the end.

#include "console/console.h"
#include "console/printer.h"

namespace merko {

// Returns the exit status of a confirmed end (0).
int RunProgram(Console& console, Printer& printer);

}  // namespace merko
