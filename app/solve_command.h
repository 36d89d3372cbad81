#pragma once
// F8: the current system solved and the result reported.

#include "app/program_state.h"
#include "console/console.h"
#include "solver/report_settings.h"

namespace merko {

void SolveCommand(Console& console, ProgramState& state);

// The solve itself, once the questions are answered: the current system eliminated (traced when
// `report` asks for it) and substituted back, the result held against exact arithmetic, then the
// system shown and the report written on `report`'s channel. False, with the print job thrown
// away and nothing reported, when the result lies beyond the six-byte range. The print job stays
// open for the caller to finish.
[[nodiscard]] bool SolveAndReport(Console& console, ProgramState& state,
                                  const ReportSettings& report);

}  // namespace merko
