#include "solver/eliminate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/report_pause.h"
#include "matrix/list_matrix.h"
#include "numeric/real6_math.h"
#include "solver/solver_places.h"

namespace merko {
namespace {

const std::string kTitleLine1 = "    Lösung linearer Gleichungssysteme"_cp437;
const std::string kTitleLine2 = "    mittels MERKO-Algorithmus'";
const std::string kColumnLine1 = "   Erzeugung von Nullen in der ";
const std::string kColumnLine2 = "-ten ";
const std::string kColumnLine3 = "Spalte unterhalb der Hauptdiagonalen:";
const std::string kExchange1 = "-te und ";
const std::string kExchange2 = "-te Zeile tauschen ! ";
const std::string kExchange3 = "Neue Matrix:";
const std::string kAddition1 = "   Addition des (";
const std::string kAddition2 = ")-fachen ";
const std::string kAddition3 = "der ";
const std::string kAddition4 = "-ten zur ";
const std::string kAddition5 = "-ten Zeile:";

// A pivot below this share of its column's largest entry is exchanged like a zero one.
constexpr Extended kPivotShare = 0x1p-10L;
// The remainder rules below stay although the exact check follows every solve: the check
// replaces a result only after the fact, while these rules shape what comes before it, the
// single-step trace (a remainder kept would be traced as a pivot, with huge factors) and the
// six-byte verdict and vectors that the check compares and, where they stand, reports.
// An updated entry within this share of the larger of its two operands is stored as 0.
constexpr Extended kResidueShare = 0x1p-28L;
// An updated entry within this share of the reach of its rounding errors is stored as 0 too.
constexpr Extended kReachShare = 0x1p-30L;

// For each entry of the working matrix, the largest magnitude that has flowed into it: its value
// as entered, each value it has held, and each factor times what had flowed into the pivot row's
// entry. Rounding leaves an error of some units of the 40th bit of that size in the entry, however
// small cancellation has made the entry itself.
using Histories = std::array<std::array<Extended, kMatrixColumns>, kMatrixRows>;

void EndLine(TextChannel& out, IoPlace place) {
  WriteNewLine(out);
  CheckIo(place);
}

void WriteTitle(TextChannel& out) {
  EndLine(out, places::kTraceTitleOpening);
  WriteText(out, kTitleLine1, 0);
  EndLine(out, places::kTraceTitleLine1);
  WriteText(out, kTitleLine2, 0);
  EndLine(out, places::kTraceTitleLine2);
  EndLine(out, places::kTraceTitleClosing);
}

class Trace {
 public:
  Trace(Console& console, const ReportSettings& report, const Matrix& matrix, std::int16_t n)
      : console_(console), report_(report), matrix_(matrix), n_(n) {}

  [[nodiscard]] bool On() const { return report_.SingleStep; }

  void ListAndPause() {
    ListMatrix(report_.OutputChannel, matrix_, n_);
    PauseForReturn(console_, report_.OutputKind, report_.OutputChannel);
  }

  void Column(int p) {
    TextChannel& out = report_.OutputChannel;
    WriteText(out, kColumnLine1, 0);
    WriteInteger(out, p, 0);
    WriteText(out, kColumnLine2, 0);
    WriteText(out, kColumnLine3, 0);
    EndLine(out, places::kTraceColumn);
  }

  void Exchange(int r, int q) {
    TextChannel& out = report_.OutputChannel;
    EndLine(out, places::kTraceExchangeOpening);
    WriteChar(out, cp437::kBell, 0);
    WriteInteger(out, r, 4);
    WriteText(out, kExchange1, 0);
    WriteInteger(out, q, 0);
    WriteText(out, kExchange2, 0);
    WriteText(out, kExchange3, 0);
    EndLine(out, places::kTraceExchange);
    ListAndPause();
  }

  void Addition(const Real6& factor, int r, int s) {
    TextChannel& out = report_.OutputChannel;
    WriteText(out, kAddition1, 0);
    WriteReal(out, factor.Value(), 6, 2);
    WriteText(out, kAddition2, 0);
    WriteText(out, kAddition3, 0);
    WriteInteger(out, r, 0);
    WriteText(out, kAddition4, 0);
    WriteInteger(out, s, 0);
    WriteText(out, kAddition5, 0);
    EndLine(out, places::kTraceAddition);
    ListMatrix(out, matrix_, n_);
    // The last row operation of a run is the only one with row n - 1 as its pivot row.
    if (r == n_ - 1) Beep(console_, kBeepMilliseconds);
    PauseForReturn(console_, report_.OutputKind, out);
  }

 private:
  Console& console_;
  const ReportSettings& report_;
  const Matrix& matrix_;
  std::int16_t n_;
};

// The largest magnitude in column p of rows r to n: the exchanges of the pivot search only move
// these rows among themselves.
Extended LargestBelow(const Matrix& a, int r, int n, int p) {
  Extended largest = 0;
  for (int i = r; i <= n; ++i) largest = std::max(largest, std::fabs(a[i][p].Value()));
  return largest;
}

// A pivot so small against the column's largest entry that the rows below would swamp it. The
// row holding the largest entry never counts as too small, so the search ends within the column
// unless the column is all zero.
bool IsTooSmallPivot(const Real6& pivot, Extended largest) {
  return pivot.IsZero() || std::fabs(pivot.Value()) < kPivotShare * largest;
}

Histories HistoriesOf(const Matrix& a, int n) {
  Histories h{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n + 1; ++j) h[i][j] = std::fabs(a[i][j].Value());
  }
  return h;
}

// An updated entry whose sum cancelled all but the last dozen of the 40 significant bits of its
// operands, or all but the last ten of the bits of `reach`, the size its rounding errors can
// have: what exact arithmetic makes 0, six-byte rounding leaves as such a remainder. The second
// test finds the remainders whose operands were themselves left by earlier cancellations, or
// were multiplied by a factor that such leftovers made uncertain.
bool IsResidue(const Real6& stored, Extended before, Extended product, Extended reach) {
  const Extended v = std::fabs(stored.Value());
  return v <= kResidueShare * std::max(std::fabs(before), std::fabs(product)) ||
         v <= kReachShare * reach;
}

}  // namespace

bool Eliminate(Console& console, const ReportSettings& report, Matrix& matrix, std::int16_t n) {
  const auto size = static_cast<std::int16_t>(std::min<int>(n, kMaxVariables));
  Matrix& a = matrix;
  Trace trace(console, report, a, size);
  if (report.PrinterOn()) WriteTitle(report.OutputChannel);
  console.ClearWindow();
  if (trace.On()) trace.ListAndPause();

  RoundingStore store;
  Histories history = HistoriesOf(a, size);
  int r = 1;  // the pivot row: the rows above it are done
  for (int p = 1; p <= size && r < size; ++p) {
    if (trace.On()) trace.Column(p);
    int q = r;
    bool hasPivot = true;
    const Extended largest = LargestBelow(a, r, size, p);
    while (IsTooSmallPivot(a[r][p], largest)) {
      ++q;
      if (q > size) {
        hasPivot = false;
        break;
      }
      std::swap(a[r], a[q]);
      std::swap(history[r], history[q]);
      if (trace.On()) trace.Exchange(r, q);
    }
    if (!hasPivot) continue;
    for (int s = r + 1; s <= size; ++s) {
      Real6 factor{};
      if (!store.Assign(factor, -a[s][p].Value() / a[r][p].Value())) return false;
      a[s][p] = Real6{};
      const Extended factorSize = std::fabs(factor.Value());
      // The factor's two operands carry errors of their histories' size, so the factor, and
      // with it each product, is uncertain by that share of the pivot. A zero factor adds
      // nothing, and changes no entry.
      const Extended factorSpread = factor.IsZero() ? 0
                                                    : (history[s][p] + factorSize * history[r][p]) /
                                                          std::fabs(a[r][p].Value());
      for (int m = p + 1; m <= size + 1; ++m) {
        const Extended before = a[s][m].Value();
        const Extended product = factor.Value() * a[r][m].Value();
        if (!store.Assign(a[s][m], before + product)) return false;
        history[s][m] =
            std::max({history[s][m], factorSize * history[r][m], std::fabs(a[s][m].Value())});
        const Extended reach = std::max(history[s][m], factorSpread * std::fabs(a[r][m].Value()));
        if (IsResidue(a[s][m], before, product, reach)) a[s][m] = Real6{};
      }
      if (trace.On() && !factor.IsZero()) trace.Addition(factor, r, s);
    }
    ++r;
  }
  return true;
}

}  // namespace merko
