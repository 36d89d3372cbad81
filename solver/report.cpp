/*
 * Writes the outcome of a solve as German text to the screen or printer, in a form chosen by the
 * number k of free variables: a verdict for -1, one boxed column for 0, a sum of boxed vectors for
 * 1 to 3, a plain table beyond. ReportSolution lists the matrices first where they are wanted,
 * takes verdict and vectors from result.Reported(), and passes them with one ReportWriter to the
 * block writers. The boxed blocks leave their last line open, so ReportSolution keeps track of
 * that before it appends a note.
 */
#include "solver/report.h"

#include <algorithm>
#include <string>

#include "console/cp437.h"
#include "console/dialogs.h"
#include "matrix/list_matrix.h"
#include "numeric/format_real.h"
#include "solver/condition.h"
#include "solver/solver_places.h"

namespace merko {
namespace {

const std::string kUnsolvable = "Das LGS ist unlösbar."_cp437;
const std::string kDecimalsPrompt = "Wie viele Nachkommastellen (0..18) ? ";
const std::string kVectorHeading = "Der Lösungsvektor ist: "_cp437;
const std::string kSetHeading1 = "      Die Lösungsmenge besteht aus allen Vektoren"_cp437;
const std::string kSetHeading2 = " der Form: ";
const std::string kListing1 = "Das LGS ist ";
const std::string kListing2 = "-fach unterbestimmt. ";
const std::string kListing3 = "Vereinfachte Darstellung der Lösungsvektoren"_cp437;
const std::string kIllConditioned =
    "      Hinweis: Das LGS ist schlecht konditioniert, die Lösung ist unsicher."_cp437;
const std::string kExactResult =
    "      Hinweis: 12 Stellen genügen nicht, das Ergebnis ist exakt berechnet."_cp437;

const std::string kIndent = "      ";  // 6 blanks
const std::string kBlanks10 = "          ";
// The box characters that stand inside the report's texts.
std::string Box(std::uint8_t code) { return std::string(1, static_cast<char>(code)); }
const std::string kColumnMargin(11, ' ');
// Built from the constants above it, which must stay defined first: within a file such strings are
// initialized from top to bottom.
const std::string kColumnTop = kColumnMargin + Box(cp437::kTopLeft);
const std::string kColumnSide = kColumnMargin + Box(cp437::kVertical);
const std::string kColumnBottom = kColumnMargin + Box(cp437::kBottomLeft);
const std::string kScreenArrowTail = "    " + Box(cp437::kVertical);
// On paper, blanks stand where the screen shows the arrow.
const std::string kPrinterArrow = kColumnSide;
const std::string kColumnX = "      x =  " + Box(cp437::kVertical);
const std::string kRightSide = " " + Box(cp437::kVertical);
const std::string kTopRight = " " + Box(cp437::kTopRight);
const std::string kBottomRight = " " + Box(cp437::kBottomRight);
const std::string kSetTopRight = kTopRight + " ";
const std::string kSetSide = kRightSide + "     ";
const std::string kSetBottomRight = kBottomRight + "     ";
const std::string kSetX = "      x = ";
const std::string kPlus = " + ";
constexpr std::uint8_t kFirstParameter = 'r';

// Keeps a reference to the channel, so the settings must outlive the writer. The single writes
// check nothing themselves; CheckIo follows once per line, in EndLine or directly where a line
// stays open.
class ReportWriter {
 public:
  explicit ReportWriter(const ReportSettings& report)
      : out_(report.OutputChannel), kind_(report.OutputKind) {}

  void Text(std::string_view text) { WriteText(out_, text, 0); }
  void Char(std::uint8_t ch, int width = 0) { WriteChar(out_, ch, width); }
  void Integer(long long value) { WriteInteger(out_, value, 0); }
  void Real(const Real6& value, int width, int decimals) {
    WriteReal(out_, value.Value(), width, decimals);
  }
  void EndLine(IoPlace place) {
    WriteNewLine(out_);
    CheckIo(place);
  }
  [[nodiscard]] bool OnScreen() const { return kind_ == OutputKind::Screen; }
  [[nodiscard]] TextChannel& Channel() { return out_; }

  // The arrow that points at the line of "x =", written only on the screen; blanks on paper.
  void Arrow(std::string_view screenTail, std::string_view printerText) {
    // Both texts must fill the same columns or the box breaks: in the solution column 6 + 1 + 5
    // characters on the screen against 12 on paper.
    if (OnScreen()) {
      Text(kIndent);
      Char(cp437::kRightArrow);
      Text(screenTail);
    } else {
      Text(printerText);
    }
  }

 private:
  TextChannel& out_;
  OutputKind kind_;
};

void WriteSolutionColumn(ReportWriter& w, const Vector& x, int n, int decimals) {
  // Room for the point, a sign and three integer digits: with 2 decimals the width is 7, just
  // enough for -123.45.
  const int width = decimals + 5;
  // The row that carries "x =", with the arrow in the row above: n = 5 gives rows 3 and 2, n = 2
  // gives rows 2 and 1.
  const int mid = n / 2 + 1;
  const std::string blanks(static_cast<std::size_t>(width), ' ');
  w.Text(kIndent);
  w.Text(kVectorHeading);
  w.EndLine(places::kReportVectorHeading);
  if (n <= 5) w.EndLine(places::kReportVectorGap);
  w.Text(kColumnTop);
  w.Text(blanks);
  w.Text(kTopRight);
  w.EndLine(places::kReportVectorTop);
  for (int i = 1; i <= n; ++i) {
    if (i == mid - 1) {
      w.Arrow(kScreenArrowTail, kPrinterArrow);
    } else if (i == mid) {
      w.Text(kColumnX);
    } else {
      w.Text(kColumnSide);
    }
    w.Real(x[i], width, decimals);
    w.Text(kRightSide);
    w.EndLine(places::kReportVectorRow);
  }
  w.Text(kColumnBottom);
  w.Text(blanks);
  w.Text(kBottomRight);
  CheckIo(places::kReportVectorBottom);
}

// Needs n >= 2, since the second row is always written. basis[r][i] is component i of vector r, so
// each basis row is printed as a column. Every vector takes 16 characters in each line, after a
// margin of 10.
void WriteSolutionSet(ReportWriter& w, const Matrix& basis, int n, int k) {
  w.Text(kSetHeading1);
  w.Text(kSetHeading2);
  w.EndLine(places::kReportSetHeading);
  if (n <= 5) w.EndLine(places::kReportSetGap);

  w.Text(kIndent);
  for (int r = 0; r <= k; ++r) {
    w.Char(cp437::kTopLeft, 5);
    w.Text("        ");
    w.Text(kSetTopRight);
  }
  w.EndLine(places::kReportSetTop);

  w.Arrow("   ", kBlanks10);
  for (int r = 0; r <= k; ++r) {
    w.Char(cp437::kVertical);
    w.Real(basis[r][1], 8, 3);
    w.Text(kSetSide);
  }
  w.EndLine(places::kReportSetFirstRow);

  w.Text(kSetX);
  // The letter after column r multiplies the next column: k = 2 reads row 0 + r * row 1 + s * row
  // 2. The last column stands outside the loop because no plus follows it.
  for (int r = 0; r < k; ++r) {
    w.Char(cp437::kVertical);
    w.Real(basis[r][2], 8, 3);
    w.Text(kRightSide);
    w.Text(kPlus);
    w.Char(static_cast<std::uint8_t>(kFirstParameter + r));
    w.Text(" ");
  }
  w.Char(cp437::kVertical);
  w.Real(basis[k][2], 8, 3);
  w.Text(kRightSide);
  w.EndLine(places::kReportSetSecondRow);

  for (int i = 3; i <= n; ++i) {
    w.Text(kBlanks10);
    for (int r = 0; r <= k; ++r) {
      w.Char(cp437::kVertical);
      w.Real(basis[r][i], 8, 3);
      w.Text(kSetSide);
    }
    w.EndLine(places::kReportSetRow);
  }

  w.Text(kBlanks10);
  for (int r = 0; r <= k; ++r) {
    w.Char(cp437::kBottomLeft);
    w.Text("        ");
    w.Text(kSetBottomRight);
  }
  CheckIo(places::kReportSetBottom);
}

// For k >= 4, where boxed vectors would need 10 + 5 * 16 = 90 characters or more. Here even k = 9,
// an all-zero system, takes ten fields of 7.
void WriteVectorListing(ReportWriter& w, const Matrix& basis, int n, int k) {
  w.Text(kListing1);
  w.Integer(k);
  w.Text(kListing2);
  w.Text(kListing3);
  w.EndLine(places::kReportListingHeading);
  for (int i = 1; i <= n; ++i) {
    for (int r = 0; r <= k; ++r) w.Real(basis[r][i], 7, 2);
    w.EndLine(places::kReportListingRow);
  }
}

}  // namespace

// Judges the matrix as entered, not the reduced one, and only for a single solution. The inversion
// behind IsIllConditioned runs last, when the cheaper tests have passed; the note appears from a
// condition number of about 1.1 million.
bool NotesIllConditioning(const Matrix& entered, const SolveResult& result) {
  // A solve that went beyond the range has no six-byte result to judge.
  return result.Reported().FreeCount == 0 && !result.SixByteOverflowed &&
         IsIllConditioned(entered, result.VarCount);
}

void ReportSolution(Console& console, const ReportSettings& report, const Matrix& entered,
                    const SolveResult& result) {
  const std::int16_t n = result.VarCount;
  // Limited as in Eliminate, so that the loops over components stay inside the arrays.
  const int size = std::min<int>(n, kMaxVariables);
  const Solution& shown = result.Reported();
  const Vector& x = shown.X;
  const Matrix& basis = shown.Basis;
  ReportWriter w(report);
  // In single-step mode the trace has already listed the matrix at the start and after each step.
  if (report.PrinterOn() && !report.SingleStep) {
    ListMatrix(w.Channel(), entered, n);
    w.EndLine(places::kReportCurrentMatrix);
    // An elimination that went beyond the range left no reduced matrix to list.
    if (!result.SixByteOverflowed) {
      ListMatrix(w.Channel(), result.Reduced, n);
      w.EndLine(places::kReportReducedMatrix);
    }
  }
  const int k = shown.FreeCount;
  console.MoveCursor(1, size + 7);
  // Whether the report's last line is still open: the note after it comes on the next line.
  bool lineOpen = true;
  if (k < 0) {
    w.Text(kIndent);
    w.Text(kUnsolvable);
    w.EndLine(places::kReportUnsolvable);
    // Leaving here also skips the closing line end for the printer at the bottom.
    if (!result.ShowsExact()) return;
    lineOpen = false;
  } else if (k == 0) {
    auto decimals = static_cast<std::int16_t>(kDefaultDecimals);
    if (report.SingleStep) {
      // The trace's own decimals; nothing is asked.
    } else if (report.Decimals >= 0) {
      // A negative setting means the user is asked; any other is capped at kMaxDecimals.
      decimals = static_cast<std::int16_t>(std::min(report.Decimals, kMaxDecimals));
    } else {
      AskInteger(console, kDecimalsPrompt, decimals, 0, kMaxDecimals);
    }
    // The status-line dialog left the cursor elsewhere.
    console.MoveCursor(1, size + 7);
    WriteSolutionColumn(w, x, size, decimals);
    if (NotesIllConditioning(entered, result)) {
      // The box's bottom line is still open, and the note in turn leaves its own line open, so
      // lineOpen stays true.
      w.EndLine(places::kReportNoteGap);
      w.Text(kIllConditioned);
      CheckIo(places::kReportNote);
    }
  } else if (k <= 3) {
    WriteSolutionSet(w, basis, size, k);
  } else {
    WriteVectorListing(w, basis, size, k);
    lineOpen = false;
  }
  if (result.ShowsExact()) {
    // Without this the note would run on behind the box or the previous note; after the verdict or
    // the table the line has already ended.
    if (lineOpen) w.EndLine(places::kReportExactNoteGap);
    w.Text(kExactResult);
    CheckIo(places::kReportExactNote);
  }
  if (report.PrinterOn()) w.EndLine(places::kReportPrinterEnd);
}

}  // namespace merko
