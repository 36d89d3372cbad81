#pragma once
// One solve of an entered system, from the elimination to the exact check: the pipeline that the
// solve command, --solve and the benchmarks all run.

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "numeric/matrix.h"
#include "solver/exact_check.h"
#include "solver/report_settings.h"
#include "solver/solution.h"

namespace merko {

// What a solve whose result lies beyond the six-byte range says instead of a report (UTF-8).
inline constexpr std::string_view kOverflowText = "Zahlenbereich überschritten !";
// Its English, where a message gives both.
inline constexpr std::string_view kOverflowGloss =
    "the result is beyond the range of the six-byte reals";

struct SolveResult {
  std::int16_t VarCount = 0;
  // The six-byte elimination's matrix; partly reduced when it went beyond the range.
  Matrix Reduced{};
  // The six-byte verdict of the reduced matrix, with the vectors BackSubstitute computed.
  Solution SixByte;
  // True when the six-byte elimination or back substitution went beyond the range.
  bool SixByteOverflowed = false;
  ExactOutcome Exact;

  // Nothing is reported: the result lies beyond the six-byte range.
  [[nodiscard]] bool Overflowed() const { return Exact.Check == ExactCheck::Overflow; }
  // The exact result is shown in place of the six-byte one.
  [[nodiscard]] bool ShowsExact() const {
    return Exact.Check == ExactCheck::Replaced || Exact.Check == ExactCheck::Settled;
  }
  // The verdict and vectors the report shows.
  [[nodiscard]] const Solution& Reported() const {
    return ShowsExact() ? Exact.Replacement : SixByte;
  }
};

// Eliminates a copy of `entered` (2 <= n <= 9; traced and titled as `report` asks), substitutes
// back and holds the result against exact arithmetic (CheckExactly). Where the six-byte
// elimination or back substitution goes beyond the range, the exact solve settles it
// (SettleExactly). Nothing is reported.
[[nodiscard]] SolveResult SolveSystem(Console& console, const ReportSettings& report,
                                      const Matrix& entered, std::int16_t n);

}  // namespace merko
