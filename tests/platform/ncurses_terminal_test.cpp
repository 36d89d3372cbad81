#include "platform/ncurses_terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace merko {
namespace {

// A terminal on /dev/null, in the child of a death test: the test's own output stays clean.
void TakeTheNullTerminal() {
  setenv("TERM", "xterm", 1);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::_Exit(1);
  if (std::freopen("/dev/null", "r", stdin) == nullptr) std::_Exit(1);
}

// The signal handlers act on state the start puts in place once for the process: a second
// terminal is refused, whether the first one still stands or has ended already.
TEST(NcursesTerminalDeathTest, ASecondOneAbortsTheProgram) {
  EXPECT_EXIT(
      {
        TakeTheNullTerminal();
        NcursesTerminal first;
        NcursesTerminal second;
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGABRT), "")
      << "while the first stands";
  EXPECT_EXIT(
      {
        TakeTheNullTerminal();
        { NcursesTerminal first; }
        NcursesTerminal second;
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGABRT), "")
      << "after the first has ended";
}

}  // namespace
}  // namespace merko
