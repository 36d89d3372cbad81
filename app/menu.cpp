#include "app/menu.h"

#include <array>
#include <cstddef>

#include "app/app_places.h"
#include "app/solve_command.h"
#include "console/dialogs.h"
#include "console/help_screen.h"
#include "console/keys.h"
#include "console/layout.h"
#include "matrix/correct_system.h"
#include "matrix/enter_system.h"
#include "matrix/show_system.h"
#include "store/delete_task.h"
#include "store/load_task.h"
#include "store/save_task.h"

namespace merko {
namespace {

constexpr const char* kKeyLine = "F1-Hilf F2-Sav F3-Lad F4-reMov F5-Neu F6-Korr F7-Zeig F8-Rech ";
const std::string kEndQuestion = "Programm wirklich beenden ? (j/n) ";

enum class Command { Help, Save, Load, Delete, New, Correct, Show, Solve, Printer, End };

// The commands of F1 to F9, in key order.
constexpr std::array<Command, keys::kScanF9 - keys::kScanF1 + 1> kFunctionKeyCommands = {
    Command::Help,    Command::Save, Command::Load,  Command::Delete, Command::New,
    Command::Correct, Command::Show, Command::Solve, Command::Printer};

int UpperCase(int code) { return code >= 'a' && code <= 'z' ? code - 32 : code; }

void DrawKeyLine(Console& console, bool printerOn) {
  console.SetWindow(kKeyLineWindow);
  StatusColours(console);
  console.ClearToEol();
  TextChannel& screen = console.Screen();
  WriteText(screen, kKeyLine, 0);
  WriteText(screen, "F9-DR-", 0);
  WriteText(screen, printerOn ? "AN " : "AUS", 0);
  WriteText(screen, " ESC:End", 0);
  CheckIo(places::kKeyLine);
}

// The letter keys and the first code of an extended key; everything else is ignored silently.
bool FirstKey(int code, Command& command) {
  switch (code) {
    case 'H': command = Command::Help; return true;
    case 'S': command = Command::Save; return true;
    case 'L': command = Command::Load; return true;
    case 'M': command = Command::Delete; return true;
    case 'N': command = Command::New; return true;
    case 'K': command = Command::Correct; return true;
    case 'Z': command = Command::Show; return true;
    case 'R': command = Command::Solve; return true;
    case 'D': command = Command::Printer; return true;
    case 'E':
    case keys::kEscape: command = Command::End; return true;
    default: return false;
  }
}

Command ReadCommand(Console& console) {
  Command command{};
  for (;;) {
    int code = UpperCase(console.ReadKey());
    if (code == keys::kExtended) break;
    if (FirstKey(code, command)) return command;
  }
  // After the 0 of an extended key: ESC or the second codes of F1 to F9. The codes are tested
  // one by one, so the 0 in front of another extended key is simply passed over.
  for (;;) {
    int code = console.ReadKey();
    if (code == keys::kEscape) return Command::End;
    if (code >= keys::kScanF1 && code <= keys::kScanF9) {
      return kFunctionKeyCommands[static_cast<std::size_t>(code - keys::kScanF1)];
    }
  }
}

}  // namespace

void MenuStep(Console& console, ProgramState& state) {
  DrawKeyLine(console, state.OutputChannel.PrinterOn());
  Command command = ReadCommand(console);
  NormalColours(console);
  console.SetWindow(kCommandWindow);
  switch (command) {
    case Command::Help: ShowHelp(console); break;
    case Command::Save:
      SaveTask(console, state.CurrentMatrix, state.VarCount, state.TaskFile);
      break;
    case Command::Load:
      // An F3 that loads nothing keeps the current system, corrections and all.
      if (LoadTask(console, state.WorkMatrix, state.VarCount, state.TaskFile)) {
        state.CurrentMatrix = state.WorkMatrix;
      }
      break;
    case Command::Delete: DeleteTask(console, state.TaskFile); break;
    case Command::New: {
      // 0 or 1 variables is the way back to the menu: the current system stays.
      const std::int16_t varCount = state.VarCount;
      EnterSystem(console, state.WorkMatrix, state.VarCount);
      if (state.VarCount >= 2) {
        state.CurrentMatrix = state.WorkMatrix;
      } else {
        state.VarCount = varCount;
      }
      break;
    }
    case Command::Correct: CorrectSystem(console, state.CurrentMatrix, state.VarCount); break;
    case Command::Show: ShowSystem(console, state.CurrentMatrix, state.VarCount); break;
    case Command::Solve: SolveCommand(console, state); break;
    case Command::Printer:
      SwitchPrinter(console, !state.OutputChannel.PrinterOn(), state.OutputChannel);
      break;
    case Command::End: AskYesNo(console, kEndQuestion, state.QuitRequested); break;
  }
}

}  // namespace merko
