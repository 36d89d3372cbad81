#pragma once
// F8: the current system solved and the result reported.

#include "app/program_state.h"
#include "console/console.h"

namespace merko {

void SolveCommand(Console& console, ProgramState& state);

}  // namespace merko
