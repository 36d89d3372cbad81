// Any six-byte values at all: the solver neither crashes nor reports what it did not compute.

#include <gtest/gtest.h>

#include <random>

#include "console/console.h"
#include "console/report_channel.h"
#include "solver/report.h"
#include "solver/solve.h"
#include "support/scripted_terminal.h"
#include "tests/solver/solver_support.h"

namespace merko {
namespace {

TEST(SolverBadInput, RandomBytesAreSolvedOrStoppedButNeverCrash) {
  testing::ScriptedTerminal term;
  Console console{term};
  testing::RecordingPrinter printer;
  ReportChannel channel{console, printer};
  channel.BindToPrinter();
  const ReportSettings report{channel, OutputKind::Printer, true};
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> order(2, 9);
  int stopped = 0;
  int reported = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    Matrix m;
    for (auto& row : m) {
      for (auto& value : row) {
        for (auto& b : value.Bytes) b = static_cast<std::uint8_t>(byte(rng));
        // Some zeros and extreme exponents, so that exchanges and overflows come about.
        if (trial % 3 == 0 && byte(rng) < 96) value = Real6{};
        if (trial % 5 == 0) value.Bytes[0] = static_cast<std::uint8_t>(byte(rng) < 128 ? 255 : 1);
      }
    }
    (void)printer.Finish();
    printer.Jobs.clear();
    const auto n = static_cast<std::int16_t>(order(rng));
    const SolveResult result = SolveSystem(console, report, m, n);
    if (result.Overflowed()) {
      ++stopped;
      continue;
    }
    const int k = result.Reported().FreeCount;
    ASSERT_GE(k, -1);
    ASSERT_LE(k, n);
    ReportSolution(console, report, m, result);
    ++reported;
  }
  // Both outcomes occur, so both paths were exercised.
  EXPECT_GT(stopped, 50);
  EXPECT_GT(reported, 50);
}

}  // namespace
}  // namespace merko
