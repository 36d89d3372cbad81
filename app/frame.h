#pragma once
// The screen frame with its title bar, drawn once at start-up: rows 1 to 3 and the border
// columns 1 and 80 of rows 4 to 24. Until the end clears the screen no command touches it.

#include "console/console.h"

namespace merko {

// Expects the whole screen as the window, the cursor at its top-left and the start-up attribute.
void DrawFrame(Console& console);

}  // namespace merko
