// The solver: any system of six-byte values through Eliminate, CountFreeVariables, BackSubstitute
// and ReportSolution, as the solve command calls them, with the single-step trace and the printer
// switched on or off by the bytes.
//
// Input: n (2 to 9), the switches, the decimals answer, then one element after the other of rows
// 1 to n, columns 1 to n + 1: a byte picks a small multiple of a power of two or ten (so that rows
// cancel and systems lose rank), or announces six raw bytes (any exponent, any fraction, also a
// zero exponent under a non-zero fraction). The rest of the matrix has a pattern of its own.
//
// Properties, as far as no value overflowed six bytes (then the exact solve settles it: a result
// within the range is reported with the exact result's note and no ill-conditioning note):
// - Elimination leaves rows 1 to n in row echelon form (each row's first non-zero coefficient
//   stands right of the one above; rows without one come last), exchanges whole rows only, and
//   leaves row 0 and the rows below n as they were.
// - The verdict matches the reduced matrix: -1 exactly when a row reads 0 = c with c non-zero,
//   else the number of columns without a pivot, the free variables.
// - One solution: x satisfies every row of the reduced system up to the six-byte rounding of its
//   steps; the basis is untouched. A solution set: every direction vector is 1 at its own free
//   variable and 0 at the others, the particular solution 0 at all of them, and the particular
//   solution satisfies every row while each direction vector satisfies the homogeneous one, up
//   to rounding; x is untouched. Unsolvable: nothing is written. Nothing outside columns 1 to n of
//   the vector or rows 0 to k of the basis changes.
// - The exact check behind the report never fails on a system it is given: its verdict is a
//   valid one, and it either lets the six-byte result stand or replaces it, or reports the
//   overflow of the exact one, with no replacement.
// - The report names the verdict it was given, and the exact result's note when it was replaced.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "console/text_channel.h"
#include "fuzz/fuzz_check.h"
#include "numeric/matrix.h"
#include "numeric/real6.h"
#include "solver/back_substitute.h"
#include "solver/classify.h"
#include "solver/eliminate.h"
#include "solver/exact_check.h"
#include "solver/report.h"
#include "solver/report_settings.h"
#include "solver/solve.h"
#include "support/scripted_terminal.h"

namespace {

using merko::operator""_cp437;
using merko::Extended;
using merko::Matrix;
using merko::Real6;
using merko::Vector;
using merko::fuzz::ByteReader;
using merko::fuzz::Check;

// The report's text, kept whole.
class CapturedChannel final : public merko::TextChannel {
 public:
  int Deliver(std::string_view text) override {
    Text.append(text);
    return 0;
  }
  std::string Text;
};

Real6 Element(ByteReader& in) {
  const std::uint8_t b = in.Byte();
  if (b >= 0xF0) {
    Real6 raw;
    for (std::uint8_t& byte : raw.Bytes) byte = in.Byte();
    return raw;
  }
  static const Extended kScales[] = {1,    1,      1,     1, 0.5L,     0.25L,  2,     10,
                                     0.1L, 1e-20L, 1e20L, 3, 1 / 3.0L, 1e-38L, 1e38L, 0x1p-127L};
  return merko::ToReal6((static_cast<Extended>(b % 15) - 7) * kScales[b / 15]);
}

// Where a row has its first non-zero coefficient; n + 1 for a row without one.
int Lead(const Matrix& a, int i, int n) {
  for (int j = 1; j <= n; ++j) {
    if (!a[i][j].IsZero()) return j;
  }
  return n + 1;
}

// Row i's outside part: column 0 and the columns behind the right-hand side.
bool SameOutside(const Matrix& a, int i, const Matrix& b, int k, int n) {
  if (a[i][0] != b[k][0]) return false;
  for (int j = n + 2; j < merko::kMatrixColumns; ++j) {
    if (a[i][j] != b[k][j]) return false;
  }
  return true;
}

void CheckEchelon(const Matrix& input, const Matrix& a, int n) {
  for (int i = 2; i <= n; ++i) {
    const int above = Lead(a, i - 1, n);
    const int here = Lead(a, i, n);
    Check(here > above || here == n + 1, "rows 1 to n stand in row echelon form",
          "row " + std::to_string(i));
    Check(above <= n || here == n + 1, "rows without a pivot come last",
          "row " + std::to_string(i));
  }
  for (int i = 0; i < merko::kMatrixRows; ++i) {
    if (i >= 1 && i <= n) continue;
    Check(a[i] == input[i], "row 0 and the rows below n stay as they were",
          "row " + std::to_string(i));
  }
  // Whole rows move: the outside parts of rows 1 to n are those of the input, in some order.
  bool taken[merko::kMatrixRows] = {};
  for (int i = 1; i <= n; ++i) {
    bool found = false;
    for (int k = 1; k <= n && !found; ++k) {
      if (taken[k] || !SameOutside(a, i, input, k, n)) continue;
      taken[k] = true;
      found = true;
    }
    Check(found, "an exchange moves whole rows", "row " + std::to_string(i));
  }
}

// |row . v - rhs| within the rounding of a back substitution that stores every step in six bytes:
// each of at most n + 1 roundings is off by 2^-40 of what it rounds, and a flush to zero by 2^-128.
void CheckRow(const Matrix& a, int i, int n, const Real6* v, Extended rhs, const char* property) {
  Extended residual = -rhs;
  Extended magnitude = std::fabs(rhs);
  for (int j = 1; j <= n; ++j) {
    const Extended term = a[i][j].Value() * v[j].Value();
    residual += term;
    magnitude += std::fabs(term);
  }
  const Extended allowed =
      (n + 2) * (0x1p-38L * magnitude + 0x1p-126L * (1 + std::fabs(a[i][Lead(a, i, n)].Value())));
  Check(std::fabs(residual) <= allowed, property, "row " + std::to_string(i));
}

void CheckSolution(const Matrix& a, int n, int k, const Vector& x, const Vector& xBefore,
                   const Matrix& basis, const Matrix& basisBefore) {
  for (int j = n + 1; j < static_cast<int>(x.size()); ++j) {
    Check(x[j] == xBefore[j], "the vector keeps its entries behind n");
  }
  Check(x[0] == xBefore[0], "the vector keeps its entry 0");
  if (k < 0) {
    Check(x == xBefore && basis == basisBefore, "an unsolvable system writes nothing");
    return;
  }
  if (k == 0) {
    Check(basis == basisBefore, "one solution leaves the basis untouched");
    for (int i = 1; i <= n; ++i) {
      CheckRow(a, i, n, x.data(), a[i][n + 1].Value(), "the solution satisfies every row");
    }
    return;
  }
  Check(x == xBefore, "a solution set leaves the vector untouched");
  for (int r = 0; r < merko::kMatrixRows; ++r) {
    for (int j = 0; j < merko::kMatrixColumns; ++j) {
      if (r <= k && j >= 1 && j <= n) continue;
      Check(basis[r][j] == basisBefore[r][j],
            "the basis changes only in rows 0 to k, columns 1 to n");
    }
  }
  // The free variables are the columns without a pivot, counted from the right.
  bool pivot[merko::kMatrixColumns] = {};
  for (int i = 1; i <= n; ++i) pivot[Lead(a, i, n)] = true;
  int c = 0;
  for (int s = n; s >= 1; --s) {
    if (pivot[s]) continue;
    ++c;
    for (int r = 0; r <= k; ++r) {
      Check(basis[r][s].Value() == (r == c ? 1 : 0),
            "each direction vector is 1 at its own free variable and 0 at the others");
    }
  }
  for (int i = 1; i <= n; ++i) {
    if (Lead(a, i, n) > n) continue;
    CheckRow(a, i, n, basis[0].data(), a[i][n + 1].Value(),
             "the particular solution satisfies every row");
    for (int r = 1; r <= k; ++r) {
      CheckRow(a, i, n, basis[r].data(), 0, "a direction vector satisfies the homogeneous rows");
    }
  }
}

void CheckReport(const std::string& report, int k, bool exact) {
  std::string expected;
  if (k < 0) {
    expected = "Das LGS ist unlösbar."_cp437;
  } else if (k == 0) {
    expected = "Der Lösungsvektor ist: "_cp437;
  } else if (k <= 3) {
    expected = "Die Lösungsmenge besteht aus allen Vektoren"_cp437;
  } else {
    expected = "Das LGS ist " + std::to_string(k) + "-fach unterbestimmt. ";
  }
  Check(report.find(expected) != std::string::npos, "the report names its verdict", expected);
  const std::string note = "Hinweis: 12 Stellen genügen nicht"_cp437;
  Check((report.find(note) != std::string::npos) == exact,
        "the report has the exact result's note exactly when it shows the exact result");
}

// A six-byte solve that went beyond the range, as the pipeline settles it: reported with the
// exact result and its note where that lies within the range.
void Settle(merko::Console& console, const merko::ReportSettings& report, CapturedChannel& channel,
            const Matrix& input, const Matrix& reduced, int n) {
  merko::SolveResult result;
  result.VarCount = static_cast<std::int16_t>(n);
  result.Reduced = reduced;
  result.SixByteOverflowed = true;
  result.Exact = merko::SettleExactly(input, result.VarCount);
  if (result.Overflowed()) return;
  Check(result.Exact.Check == merko::ExactCheck::Settled, "an overflow is settled or stands");
  const int verdict = result.Reported().FreeCount;
  Check(verdict >= -1 && verdict <= n, "the exact verdict is -1 or a number of free variables");
  channel.Text.clear();
  try {
    merko::ReportSolution(console, report, input, result);
  } catch (const merko::testing::ScriptEnd&) {
    return;
  }
  CheckReport(channel.Text, verdict, true);
  Check(channel.Text.find("schlecht konditioniert") == std::string::npos,
        "a settled overflow has no six-byte result for the ill-conditioning note");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  merko::fuzz::subject = {};
  ByteReader in(data, size);
  const int n = in.InRange(2, 9);
  const std::uint8_t switches = in.Byte();
  const bool singleStep = (switches & 1) != 0;
  const bool printer = (switches & 2) != 0;
  const int decimals = in.InRange(0, 18);

  Matrix input;
  for (int i = 0; i < merko::kMatrixRows; ++i) {
    for (int j = 0; j < merko::kMatrixColumns; ++j) {
      input[i][j] = merko::ToReal6(1000.0L * i + j + 0.5L);
    }
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n + 1; ++j) input[i][j] = Element(in);
  }

  merko::testing::ScriptedTerminal terminal;
  if (singleStep) {
    for (int i = 0; i < 200; ++i) terminal.Return();
  } else {
    terminal.Line(std::to_string(decimals));
  }
  merko::Console console(terminal);
  console.SetWindow(2, 4, 79, 24);
  CapturedChannel channel;
  const merko::ReportSettings report{
      channel, printer ? merko::OutputKind::Printer : merko::OutputKind::Screen, singleStep};

  Matrix a = input;
  try {
    if (!merko::Eliminate(console, report, a, static_cast<std::int16_t>(n))) {
      Settle(console, report, channel, input, a, n);
      return 0;
    }
  } catch (const merko::testing::ScriptEnd&) {
    return 0;
  }
  CheckEchelon(input, a, n);

  const int k = merko::CountFreeVariables(a, static_cast<std::int16_t>(n));
  bool contradiction = false;
  int withoutPivot = 0;
  for (int i = 1; i <= n; ++i) {
    if (Lead(a, i, n) <= n) continue;
    ++withoutPivot;
    contradiction = contradiction || !a[i][n + 1].IsZero();
  }
  Check((k == -1) == contradiction, "unsolvable exactly when a row reads 0 = c");
  Check(k == -1 || k == withoutPivot, "the free variables are the columns without a pivot");

  Vector x;
  Matrix basis;
  for (std::size_t j = 0; j < x.size(); ++j) x[j] = merko::ToReal6(-7.25L - j);
  for (int r = 0; r < merko::kMatrixRows; ++r) {
    for (int j = 0; j < merko::kMatrixColumns; ++j) basis[r][j] = merko::ToReal6(-0.75L * r - j);
  }
  const Vector xBefore = x;
  const Matrix basisBefore = basis;
  if (!merko::BackSubstitute(a, static_cast<std::int16_t>(n), x, basis)) {
    Settle(console, report, channel, input, a, n);
    return 0;
  }
  CheckSolution(a, n, k, x, xBefore, basis, basisBefore);

  // The rest as the solve command's pipeline runs it after these steps.
  merko::SolveResult result;
  result.VarCount = static_cast<std::int16_t>(n);
  result.Reduced = a;
  result.SixByte.FreeCount = static_cast<std::int16_t>(k);
  result.SixByte.X = x;
  result.SixByte.Basis = basis;
  result.Exact = merko::CheckExactly(input, result.VarCount, result.SixByte);
  const int verdict = result.Reported().FreeCount;
  Check(verdict >= -1 && verdict <= n, "the exact verdict is -1 or a number of free variables");
  if (result.Exact.Check != merko::ExactCheck::Replaced) {
    Check(result.Exact.Replacement.FreeCount == 0 && result.Exact.Replacement.X == Vector{} &&
              result.Exact.Replacement.Basis == Matrix{},
          "a six-byte result that stands, or whose exact one overflows, has no replacement");
  }
  if (result.Overflowed()) return 0;

  channel.Text.clear();
  try {
    merko::ReportSolution(console, report, input, result);
  } catch (const merko::testing::ScriptEnd&) {
    return 0;
  }
  CheckReport(channel.Text, verdict, result.ShowsExact());
  return 0;
}
