#include "app/solve_command.h"

#include <string>

#include "app/app_places.h"
#include "console/cp437.h"
#include "console/dialogs.h"
#include "matrix/show_system.h"
#include "solver/back_substitute.h"
#include "solver/classify.h"
#include "solver/eliminate.h"
#include "solver/exact_check.h"
#include "solver/report.h"

namespace merko {
namespace {

const std::string kSingleStepQuestion = "Einzelschritt-Modus ? (j/n) ";
const std::string kOverflow = "Zahlenbereich überschritten !"_cp437;

}  // namespace

bool SolveAndReport(Console& console, ProgramState& state, const ReportSettings& report) {
  state.WorkMatrix = state.CurrentMatrix;
  const bool solved =
      Eliminate(console, report, state.WorkMatrix, state.VarCount) &&
      BackSubstitute(state.WorkMatrix, state.VarCount, state.SolutionVector, state.BasisMatrix);
  ReportedResult result{CountFreeVariables(state.WorkMatrix, state.VarCount), false};
  // The six-byte result is held against exact arithmetic on the system as entered; where they
  // disagree the exact one is reported, and an exact value beyond six bytes overflows as a
  // six-byte one does.
  const ExactCheck check = solved
                               ? CheckExactly(state.CurrentMatrix, state.VarCount, result.FreeCount,
                                              state.SolutionVector, state.BasisMatrix)
                               : ExactCheck::Overflow;
  result.Exact = check == ExactCheck::Replaced;
  if (check == ExactCheck::Overflow) {
    // A result beyond the six-byte range is reported, never printed: the job, which holds the
    // title and any trace so far, is thrown away and no sheet comes out.
    state.OutputChannel.DropJob();
    return false;
  }
  console.ClearWindow();
  ShowSystem(console, state.CurrentMatrix, state.VarCount);
  ReportSolution(console, report, state.CurrentMatrix, state.WorkMatrix, state.VarCount, result,
                 state.SolutionVector, state.BasisMatrix);
  return true;
}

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
