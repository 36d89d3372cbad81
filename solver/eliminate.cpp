#include "solver/eliminate.h"

#include <algorithm>
#include <string>
#include <utility>

#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/output_channel.h"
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

constexpr std::uint8_t kBell = 7;
constexpr std::uint16_t kLastColumnBeep = 300;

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
    WriteChar(out, kBell, 0);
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
    if (r == n_ - 1) Beep(console_, kLastColumnBeep);
    PauseForReturn(console_, report_.OutputKind, out);
  }

 private:
  Console& console_;
  const ReportSettings& report_;
  const Matrix& matrix_;
  std::int16_t n_;
};

}  // namespace

bool Eliminate(Console& console, const ReportSettings& report, Matrix& matrix, std::int16_t n) {
  const auto size = static_cast<std::int16_t>(std::min<int>(n, kMaxVariables));
  Matrix& a = matrix;
  Trace trace(console, report, a, size);
  if (report.PrinterOn) WriteTitle(report.OutputChannel);
  console.ClearWindow();
  if (trace.On()) trace.ListAndPause();

  RoundingStore store;
  int r = 1;  // the pivot row: the rows above it are done
  for (int p = 1; p <= size && r < size; ++p) {
    if (trace.On()) trace.Column(p);
    int q = r;
    bool hasPivot = true;
    while (a[r][p].IsZero()) {
      ++q;
      if (q > size) {
        hasPivot = false;
        break;
      }
      std::swap(a[r], a[q]);
      if (trace.On()) trace.Exchange(r, q);
    }
    if (!hasPivot) continue;
    for (int s = r + 1; s <= size; ++s) {
      Real6 factor{};
      if (!store.Assign(factor, -a[s][p].Value() / a[r][p].Value())) return false;
      a[s][p] = Real6{};
      for (int m = p + 1; m <= size + 1; ++m) {
        if (!store.Assign(a[s][m], a[s][m].Value() + factor.Value() * a[r][m].Value())) {
          return false;
        }
      }
      if (trace.On() && !factor.IsZero()) trace.Addition(factor, r, s);
    }
    ++r;
  }
  return true;
}

}  // namespace merko
