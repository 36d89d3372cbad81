// merko: solves systems of linear equations with 2 to 9 variables on an 80 x 25 text screen.

#include "app/program.h"
#include "console/console.h"
#include "platform/ncurses_terminal.h"
#include "console/output_channel.h"
#include "platform/system_printer.h"

int main() {
  merko::NcursesTerminal terminal;
  merko::Console console(terminal);
  auto printer = merko::MakeSystemPrinter();
  int status = merko::RunProgram(console, *printer);
  terminal.Present(console.Model());
  return status;
}
