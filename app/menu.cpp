#include "app/menu.h"

#include <array>
#include <cstdint>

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

// The second code of function key F1 to F9, which follows the 0 of an extended key.
constexpr std::uint8_t FunctionKey(int number) {
  return static_cast<std::uint8_t>(keys::kScanF1 - 1 + number);
}

// One row per command: its letter, taken in either case, and its key after the 0 of an extended
// key. ESC has a character code of its own: End's key is taken as the first key as well.
struct CommandKeys {
  Command Started;
  std::uint8_t Letter;
  std::uint8_t Key;
};
constexpr std::array kCommandKeys = {
    CommandKeys{Command::Help, 'H', FunctionKey(1)},
    CommandKeys{Command::Save, 'S', FunctionKey(2)},
    CommandKeys{Command::Load, 'L', FunctionKey(3)},
    CommandKeys{Command::Delete, 'M', FunctionKey(4)},
    CommandKeys{Command::New, 'N', FunctionKey(5)},
    CommandKeys{Command::Correct, 'K', FunctionKey(6)},
    CommandKeys{Command::Show, 'Z', FunctionKey(7)},
    CommandKeys{Command::Solve, 'R', FunctionKey(8)},
    CommandKeys{Command::Printer, 'D', FunctionKey(9)},
    CommandKeys{Command::End, 'E', keys::kEscape},
};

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

// The row whose letter (as the first key) or whose key (after the 0) has this code.
const CommandKeys* FindCommand(int code, std::uint8_t CommandKeys::*column) {
  for (const CommandKeys& row : kCommandKeys) {
    if (row.*column == code) return &row;
  }
  return nullptr;
}

Command ReadCommand(Console& console) {
  for (;;) {
    const int code = keys::UpperCase(console.ReadKey());
    if (code == keys::kExtended) break;
    if (code == keys::kEscape) return Command::End;
    // Every other code that is no command letter is passed over silently.
    if (const CommandKeys* row = FindCommand(code, &CommandKeys::Letter)) return row->Started;
  }
  // After the 0 of an extended key: ESC or the second codes of F1 to F9. The codes are tested
  // one by one, so the 0 in front of another extended key is simply passed over.
  for (;;) {
    if (const CommandKeys* row = FindCommand(console.ReadKey(), &CommandKeys::Key)) {
      return row->Started;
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
