#include "solver/solve.h"

#include "solver/back_substitute.h"
#include "solver/classify.h"
#include "solver/eliminate.h"

namespace merko {

SolveResult SolveSystem(Console& console, const ReportSettings& report, const Matrix& entered,
                        std::int16_t n) {
  SolveResult result;
  result.VarCount = n;
  result.Reduced = entered;
  Solution& sixByte = result.SixByte;
  result.SixByteOverflowed = !Eliminate(console, report, result.Reduced, n) ||
                             !BackSubstitute(result.Reduced, n, sixByte.X, sixByte.Basis);
  sixByte.FreeCount = CountFreeVariables(result.Reduced, n);
  if (result.SixByteOverflowed) {
    // Forty bits overflow on the way where the solution itself may lie well inside the range
    // (a sum of products cancels at the end): exact arithmetic has no such way.
    result.Exact = SettleExactly(entered, n);
    return result;
  }
  // The six-byte result is held against exact arithmetic on the system as entered; where they
  // disagree the exact one is reported, and an exact value beyond six bytes overflows as a
  // six-byte one does.
  result.Exact = CheckExactly(entered, n, sixByte);
  return result;
}

}  // namespace merko
