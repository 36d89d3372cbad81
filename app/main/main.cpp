// merko: solves systems of linear equations with 2 to 9 variables on an 80 x 25 text screen.

#include "app/program.h"
#include "console/console.h"
#include "console/ncurses_terminal.h"
#include "console/system_printer.h"

int main() {
  merko::NcursesTerminal terminal;
  merko::Console console(terminal);
  auto printer = merko::MakeSystemPrinter();
  int status = merko::RunProgram(console, *printer);
  terminal.Present(console.Model());
  return status;
}
