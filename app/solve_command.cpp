#include "app/solve_command.h"

#include <algorithm>
#include <string>

#include "app/app_places.h"
#include "console/cp437.h"
#include "console/dialogs.h"
#include "matrix/show_system.h"
#include "solver/report.h"
#include "solver/solve.h"

namespace merko {
namespace {

const std::string kSingleStepQuestion = "Einzelschritt-Modus ? (j/n) ";
const std::string kOverflow = Cp437FromUtf8(kOverflowText);

// What a solve leaves in the program state: the vector or the basis rows it computed; the rest
// keeps what earlier solves left there.
void Keep(const Solution& solution, int n, Vector& x, Matrix& basis) {
  if (solution.FreeCount == 0) {
    for (int j = 1; j <= n; ++j) x[j] = solution.X[j];
    return;
  }
  for (int r = 0; r <= solution.FreeCount; ++r) {
    for (int j = 1; j <= n; ++j) basis[r][j] = solution.Basis[r][j];
  }
}

// The solve itself, once the questions are answered: the current system solved (traced when
// `report` asks for it), then shown and the report written on `report`'s channel. False, with
// the print job thrown away and nothing reported, when the result lies beyond the six-byte
// range. The print job stays open for the caller to finish.
bool SolveAndReport(Console& console, ProgramState& state, const ReportSettings& report) {
  const SolveResult result = SolveSystem(console, report, state.CurrentMatrix, state.VarCount);
  state.WorkMatrix = result.Reduced;
  if (result.Overflowed()) {
    // A result beyond the six-byte range is reported, never printed: the job, which holds the
    // title and any trace so far, is thrown away and no sheet comes out.
    state.OutputChannel.DropJob();
    return false;
  }
  const int n = std::min<int>(state.VarCount, kMaxVariables);
  if (!result.SixByteOverflowed) Keep(result.SixByte, n, state.SolutionVector, state.BasisMatrix);
  if (result.ShowsExact())
    Keep(result.Exact.Replacement, n, state.SolutionVector, state.BasisMatrix);
  console.ClearWindow();
  ShowSystem(console, state.CurrentMatrix, state.VarCount);
  ReportSolution(console, report, state.CurrentMatrix, result);
  return true;
}

}  // namespace

void SolveCommand(Console& console, ProgramState& state) {
  if (state.VarCount < 2) {
    ShowMessage(console, kNoSystem);
    return;
  }
  AskYesNo(console, kSingleStepQuestion, state.SingleStep);
  const ReportSettings report{state.OutputChannel, state.OutputChannel.OutputKind(),
                              state.SingleStep};
  if (!SolveAndReport(console, state, report)) {
    ShowMessage(console, kOverflow);
    return;
  }
  // Each solve command is one print job.
  if (const int code = state.OutputChannel.FinishJob(); code != 0) {
    SetIoError(code);
    CheckIo(places::kPrintJobEnd);
  }
}

}  // namespace merko
