#pragma once
// The command menu: one pass draws the key line, waits for an accepted key and runs exactly one
// command to completion.

#include "app/program_state.h"
#include "console/console.h"

namespace merko {

void MenuStep(Console& console, ProgramState& state);

}  // namespace merko
