// merko: solves systems of linear equations with 2 to 9 variables on an 80 x 25 text screen.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "console/console.h"
#include "platform/ncurses_terminal.h"
#include "platform/system_printer.h"
#include "platform/terminal_fitness.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
  // A write past a file-size limit fails with EFBIG and takes its command's failure path, which
  // keeps the task file whole, in the screen and from the shell alike; the signal's default
  // would end the program in the middle of the write.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  // The options, a text command and a start without a terminal are the shell's, answered before
  // the screen is taken or the task file created; the screen program is the rest.
  const merko::StartDecision start =
      merko::DecideStart(arguments, isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1);
  if (!start.RunProgram) return merko::RunShellStart(start);
  // So is a terminal that cannot show the screen.
  if (auto refusal = merko::NcursesTerminal::Refusal()) {
    std::fputs(refusal->c_str(), stderr);
    return merko::kTerminalRefusedStatus;
  }
  merko::NcursesTerminal terminal;
  merko::Console console(terminal);
  auto printer = merko::MakeSystemPrinter();
  int status = merko::RunProgram(console, *printer);
  terminal.Present(console.Model());
  return status;
}
