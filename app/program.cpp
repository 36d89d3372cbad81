#include "app/program.h"

#include <memory>

#include "app/frame.h"
#include "app/menu.h"
#include "app/program_state.h"
#include "console/layout.h"
#include "store/task_file.h"

namespace merko {

int RunProgram(Console& console, Printer& printer) {
  // The program state is large (three matrices); it lives on the heap for the whole run.
  auto state = std::make_unique<ProgramState>(console, printer);
  console.SetWindow(kWholeScreen);
  console.SetAttribute(Console::kStartupAttribute);
  console.ClearWindow();
  console.EnableNumLock();
  DrawFrame(console);
  PrepareTaskFile(state->TaskFile);
  state->QuitRequested = false;
  state->VarCount = 0;
  state->OutputChannel.BindToScreen();
  do {
    MenuStep(console, *state);
  } while (!state->QuitRequested);
  console.SetWindow(kWholeScreen);
  console.ClearWindow();
  state->OutputChannel.BindToScreen();
  return 0;
}

}  // namespace merko
