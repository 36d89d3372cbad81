#include "app/solve_command.h"

#include "console/dialogs.h"

namespace merko {

void SolveCommand(Console& console, ProgramState& state) {
  if (state.VarCount < 2) {
    ShowMessage(console, "Bitte zuerst eine Matrix eingeben !");
    return;
  }
  AskYesNo(console, "Einzelschritt-Modus ? (j/n) ", state.SingleStep);
  state.WorkMatrix = state.CurrentMatrix;
}

}  // namespace merko
