// The solution report: the verdict, the bracketed solution column (table A), the solution-set
// columns (table B), the plain listing for four and more free variables, on the screen and on
// the printer.

#include "solver/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/report_channel.h"
#include "solver/classify.h"
#include "support/row_image.h"
#include "support/scripted_terminal.h"
#include "support/table.h"
#include "tests/solver/solver_support.h"

namespace merko {
namespace {

using testing::Blanks;
using testing::RecordingPrinter;
using testing::RowText;
using testing::SystemOf;
using Rows = std::vector<std::vector<long double>>;

// Builds solve results by hand and checks, column by column, the text ReportSolution makes of them
// on an emulated screen and in a recorded print job. Each case pairs a reduced matrix, which fixes
// the verdict, with separately chosen numbers for x or the basis, so the two need not belong
// together. The fixture wires terminal, console, printer and channel, and its two drivers bind the
// channel before reporting. Keys must be scripted before the report runs, because the question
// about decimals reads them during the call. Vectors, matrices and basis columns count from 1, so
// the helpers shift the 0-based lists they are given.
Vector VectorOf(const std::vector<long double>& values) {
  Vector x{};
  for (std::size_t i = 0; i < values.size(); ++i) x[i + 1] = ToReal6(values[i]);
  return x;
}

// Rows 0..k of a basis, columns 1..n.
Matrix BasisOf(const Rows& rows) {
  // Row 0 is the particular solution and rows 1..k are the directions, so the row index is taken
  // over unshifted while the column index moves up by one.
  Matrix b{};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t j = 0; j < rows[r].size(); ++j) b[r][j + 1] = ToReal6(rows[r][j]);
  }
  return b;
}

// A reduced system of n variables with the given number of all-zero rows at the bottom (k), or
// with a last row reading 0 = 1 (k = -1).
Matrix ReducedWith(int n, int k) {
  // The pivot rows hold 1 from the diagonal through the right-hand side. For n = 3, k = -1 that
  // gives 1 1 1 | 1, 0 1 1 | 1, 0 0 0 | 1; for k = n there is no pivot row and the matrix stays
  // all zero.
  Matrix m{};
  const int pivots = k < 0 ? n - 1 : n - k;
  for (int i = 1; i <= pivots; ++i) {
    for (int j = i; j <= n + 1; ++j) m[i][j] = ToReal6(1);
  }
  if (k < 0) m[n][n + 1] = ToReal6(1);
  return m;
}

// A six-byte result that stands, its verdict that of the reduced matrix, as the solve command
// reports it.
SolveResult Standing(const Matrix& reduced, int n, const Vector& x, const Matrix& basis) {
  SolveResult result;
  result.VarCount = static_cast<std::int16_t>(n);
  result.Reduced = reduced;
  // The verdict is counted from the matrix and not passed in, so the matrix given must have the
  // rank the case is about.
  result.SixByte.FreeCount = CountFreeVariables(reduced, result.VarCount);
  result.SixByte.X = x;
  result.SixByte.Basis = basis;
  return result;
}

// Members are built in the order they are declared: console takes term, and channel takes console
// and printer, so those must stay above their users.
class ReportTest : public ::testing::Test {
 protected:
  testing::ScriptedTerminal term;
  Console console{term};
  RecordingPrinter printer;
  ReportChannel channel{console, printer};
  // Its solution is x = (0.8, 1.4), the vector several cases report. The note on conditioning is
  // judged from this matrix and not from the reduced one, so cases about the note, or of another
  // size with a single solution, replace it.
  Matrix entered = SystemOf({{2, 1, 3}, {1, 3, 5}});

  ReportTest() {
    // The work window has 78 columns and 20 rows, and its row 1 is screen row 4. The first line of
    // a report is expected in window row n + 7 whatever the cursor position before: row 9 for n =
    // 2, 10 for n = 3, 12 for n = 5.
    console.SetWindow(2, 4, 79, 23);
    console.SetAttribute(7);
    console.MoveCursor(30, 2);  // wherever a display left it
  }

  // Without single step the question about decimals is asked for the printer too, so such a caller
  // scripts an answer first. Cases that print more than once rely on the job holding just the
  // latest report.
  std::string Printed(const Matrix& reduced, int n, const Vector& x, const Matrix& basis,
                      bool singleStep) {
    channel.BindToPrinter();
    ReportSolution(console, {channel, OutputKind::Printer, singleStep}, entered,
                   Standing(reduced, n, x, basis));
    return PrintableText(printer.Job);
  }
  void OnScreen(const Matrix& reduced, int n, const Vector& x, const Matrix& basis,
                bool singleStep) {
    channel.BindToScreen();
    ReportSolution(console, {channel, OutputKind::Screen, singleStep}, entered,
                   Standing(reduced, n, x, basis));
  }
  // A row of the work window, columns 1 to 78.
  std::string WindowRow(int row) { return RowText(console.Model(), row + 3, 2, 79); }
  // Compares the first width columns only, for lines where what follows on the row is not of
  // interest.
  std::string WindowRow(int row, int width) {
    return RowText(console.Model(), row + 3, 2, 1 + width);
  }
};

// No answer is scripted although single step is off: this verdict shows no numbers, so no decimals
// are asked for. The line itself is ended, which puts the cursor in column 1 of row 11.
TEST_F(ReportTest, UnsolvableIsOneLineWithoutTheClosingLineEnd) {
  const Matrix reduced = ReducedWith(3, -1);
  OnScreen(reduced, 3, {}, {}, false);
  EXPECT_EQ(WindowRow(10, 27), "      Das LGS ist unlösbar.");
  EXPECT_EQ(console.CursorRow(), 11);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(Printed(reduced, 3, {}, {}, true), "      Das LGS ist unlösbar.\r\n");
}

TEST_F(ReportTest, SolutionColumnForTwoVariablesOnTheScreen) {
  std::string prompt;
  // The callback runs while the question is waiting for input, the moment at which row 25 shows
  // it; after the report it could be gone. The refused 19 is one above the limit and must be
  // followed by a valid answer.
  term.Then([&] { prompt = RowText(console.Model(), 25, 1, 79); }).Line("19").Line("2");
  OnScreen(ReducedWith(2, 0), 2, VectorOf({0.8L, 1.4L}), {}, false);

  EXPECT_EQ(prompt.substr(21, 37), "Wie viele Nachkommastellen (0..18) ? ");
  EXPECT_EQ(term.Bells().size(), 1u) << "19 is refused";
  EXPECT_EQ(WindowRow(9, 29), "      Der Lösungsvektor ist: ");
  EXPECT_EQ(WindowRow(10), Blanks(78));
  EXPECT_EQ(WindowRow(11, 21), "           ┌        ┐");
  EXPECT_EQ(WindowRow(12, 21), "      →    │   0.80 │");
  EXPECT_EQ(WindowRow(13, 21), "      x =  │   1.40 │");
  EXPECT_EQ(WindowRow(14, 21), "           └        ┘");
  EXPECT_EQ(WindowRow(15), Blanks(78)) << "a well-conditioned system gets no note";
  EXPECT_EQ(console.CursorRow(), 14);
  // The bottom line is 11 blanks, a corner, 8 blanks and a corner, 21 columns, so the cursor rests
  // in column 22.
  EXPECT_EQ(console.CursorColumn(), 22) << "no line end after the bottom line on the screen";
}

// The entered matrix is listed first, then the reduced one, both with the decimals typed. The
// reduced row 2 is row 2 minus half of row 1: 1 - 1 = 0, 3 - 0.5 = 2.5, 5 - 1.5 = 3.5. Paper gets
// no arrow, and its bottom line is ended.
TEST_F(ReportTest, PrintedWithoutSingleStepTheTwoListingsComeFirst) {
  term.Line("2");
  const Matrix reduced = SystemOf({{2, 1, 3}, {0, 2.5L, 3.5L}});
  EXPECT_EQ(Printed(reduced, 2, VectorOf({0.8L, 1.4L}), {}, false),
            "   2.00   1.00  │   3.00\r\n"
            "   1.00   3.00  │   5.00\r\n"
            "\r\n"
            "   2.00   1.00  │   3.00\r\n"
            "   0.00   2.50  │   3.50\r\n"
            "\r\n"
            "      Der Lösungsvektor ist: \r\n"
            "\r\n"
            "           ┌        ┐\r\n"
            "           │   0.80 │\r\n"
            "      x =  │   1.40 │\r\n"
            "           └        ┘\r\n");
}

TEST_F(ReportTest, DecimalsSetTheFieldWidth) {
  struct Case {
    const char* Typed;
    std::string First;
    std::string Second;
  };
  // A number takes 5 columns plus one for each decimal: 5 for 0 decimals, 23 for 18. With 0
  // decimals the tie 0.5 rounds away from zero to 1, while -2.25 becomes -2.
  for (const Case& c : {Case{"0", "    1", "   -2"},
                        Case{"18", "   0.500000000000000000", "  -2.250000000000000000"}}) {
    const testing::RowTrace row(c.Typed);
    // A printer and channel of its own for each case keep the first case's text out of the second
    // one's job.
    RecordingPrinter paper;
    ReportChannel channel(console, paper);
    channel.BindToPrinter();
    term.Line(c.Typed);
    ReportSolution(console, {channel, OutputKind::Printer, false}, entered,
                   Standing(ReducedWith(2, 0), 2, VectorOf({0.5L, -2.25L}), {}));
    const std::string text = PrintableText(paper.Job);
    const std::string blanks = Blanks(static_cast<int>(c.First.size()));
    std::string want = "      Der Lösungsvektor ist: \r\n\r\n";
    want.append("           ┌").append(blanks).append(" ┐\r\n");
    want.append("           │").append(c.First).append(" │\r\n");
    want.append("      x =  │").append(c.Second).append(" │\r\n");
    want.append("           └").append(blanks).append(" ┘\r\n");
    // The two matrix listings come before the heading and also depend on the decimals, so the
    // comparison starts at the heading.
    EXPECT_EQ(text.substr(text.find("      Der")), want);
  }
  EXPECT_EQ(term.KeysLeft(), 0u);
}

TEST_F(ReportTest, WithSingleStepNoQuestionIsAskedAndSixDecimalsAreShown) {
  term.Line("2");
  OnScreen(ReducedWith(2, 0), 2, VectorOf({0.8L, 1.4L}), {}, true);
  // The two keys left are the digit and the Enter of the scripted line, which proves that nothing
  // was read.
  EXPECT_EQ(term.KeysLeft(), 2u);
  EXPECT_EQ(WindowRow(12, 25), "      →    │   0.800000 │");
}

TEST_F(ReportTest, NineVariablesHaveNoSpacerAndTheArrowAboveTheFifth) {
  const std::vector<long double> values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The 11 blanks are the field for six decimals, 5 + 6; the blank before the right bracket is
  // added separately.
  std::string expected = "      Der Lösungsvektor ist: \r\n           ┌" + Blanks(11) + " ┐\r\n";
  for (int i = 1; i <= 9; ++i) {
    expected +=
        (i == 5 ? "      x =  │   " : "           │   ") + std::to_string(i) + ".000000 │\r\n";
  }
  expected += "           └" + Blanks(11) + " ┘\r\n";
  // The default system fills just two rows, which as a system of nine variables would be singular;
  // the identity takes its place.
  entered = {};
  for (int i = 1; i <= 9; ++i) entered[i][i] = ToReal6(1);  // well-conditioned: no note
  EXPECT_EQ(Printed(ReducedWith(9, 0), 9, VectorOf(values), {}, true), expected);

  // On the screen the column starts in window row 16 and scrolls the window by seven rows.
  OnScreen(ReducedWith(9, 0), 9, VectorOf(values), {}, true);
  // Unscrolled, the heading would be in row 16, component i in row 17 + i and the bottom line in
  // row 27. The window ends at row 20, so everything moves up by seven: component 4 from row 21 to
  // 14, the bottom line to row 20.
  EXPECT_EQ(WindowRow(9, 29), "      Der Lösungsvektor ist: ");
  EXPECT_EQ(WindowRow(13, 25), "           │   3.000000 │");
  EXPECT_EQ(WindowRow(14, 25), "      →    │   4.000000 │");
  EXPECT_EQ(WindowRow(15, 25), "      x =  │   5.000000 │");
  EXPECT_EQ(WindowRow(20, 25), "           └            ┘");
}

TEST_F(ReportTest, AnIllConditionedSystemGetsTheNoteOnTheLineAfterTheColumn) {
  const std::string note =
      "      Hinweis: Das LGS ist schlecht konditioniert, die Lösung ist unsicher.";
  // cond = 4 * 10^9: 2^-40 of it is above 10^-6.
  entered = SystemOf({{1, 1, 2}, {1, 1.000000001L, 2.000000001L}});
  const Vector x = VectorOf({1, 1});
  EXPECT_EQ(Printed(ReducedWith(2, 0), 2, x, {}, true),
            "      Der Lösungsvektor ist: \r\n"
            "\r\n"
            "           ┌            ┐\r\n"
            "           │   1.000000 │\r\n"
            "      x =  │   1.000000 │\r\n"
            "           └            ┘\r\n" +
                note + "\r\n");

  // On the screen the note ends the report, as the column did: no line end follows.
  OnScreen(ReducedWith(2, 0), 2, x, {}, true);
  EXPECT_EQ(WindowRow(14, 25), "           └            ┘");
  EXPECT_EQ(WindowRow(15), note + Blanks(3));
  EXPECT_EQ(WindowRow(16), Blanks(78));
  EXPECT_EQ(console.CursorRow(), 15);
  // The note is 75 columns wide, which leaves the cursor in column 76 and three blanks up to the
  // window's edge.
  EXPECT_EQ(console.CursorColumn(), 76);

  // Only a single solution is judged: an unsolvable system and a solution set get no note.
  EXPECT_EQ(Printed(ReducedWith(2, -1), 2, x, {}, true).find("Hinweis"), std::string::npos);
  const std::string set = Printed(ReducedWith(2, 1), 2, {}, BasisOf({{2, 0}, {-1, 1}}), true);
  EXPECT_EQ(set.find("Hinweis"), std::string::npos);
}

// Sets are shown with three decimals, also under single step, where a single solution gets six.
// The basis rows turn into columns: (2, 0) + r (-1, 1). The blanks at the line ends belong to the
// expected text and differ: the top line has one, the line of x none, the others five.
TEST_F(ReportTest, SolutionSetOfOneFreeVariable) {
  const Matrix basis = BasisOf({{2, 0}, {-1, 1}});
  const std::string top = "          ┌         ┐     ┌         ┐ ";
  const std::string xLine = "      x = │   0.000 │ + r │   1.000 │";
  const std::string bottom = "          └         ┘     └         ┘     ";
  EXPECT_EQ(Printed(ReducedWith(2, 1), 2, {}, basis, true),
            "      Die Lösungsmenge besteht aus allen Vektoren der Form: \r\n"
            "\r\n" +
                top + "\r\n" + "          │   2.000 │     │  -1.000 │     \r\n" + xLine + "\r\n" +
                bottom + "\r\n");

  OnScreen(ReducedWith(2, 1), 2, {}, basis, true);
  EXPECT_EQ(WindowRow(9, 60), "      Die Lösungsmenge besteht aus allen Vektoren der Form: ");
  EXPECT_EQ(WindowRow(10), Blanks(78));
  EXPECT_EQ(WindowRow(11, 38), top);
  EXPECT_EQ(WindowRow(12, 42), "      →   │   2.000 │     │  -1.000 │     ");
  EXPECT_EQ(WindowRow(13, 37), xLine);
  EXPECT_EQ(WindowRow(14, 42), bottom);
  EXPECT_EQ(console.CursorColumn(), 43);
}

TEST_F(ReportTest, SolutionSetOfTwoFreeVariables) {
  // The directions start with the last free variable: r moves x3 and s moves x2, as x1 = 1 - r - s
  // shows.
  const Matrix basis = BasisOf({{1, 0, 0}, {-1, 0, 1}, {-1, 1, 0}});
  EXPECT_EQ(Printed(ReducedWith(3, 2), 3, {}, basis, true),
            "      Die Lösungsmenge besteht aus allen Vektoren der Form: \r\n"
            "\r\n"
            "          ┌         ┐     ┌         ┐     ┌         ┐ \r\n"
            "          │   1.000 │     │  -1.000 │     │  -1.000 │     \r\n"
            "      x = │   0.000 │ + r │   0.000 │ + s │   1.000 │\r\n"
            "          │   0.000 │     │   1.000 │     │   0.000 │     \r\n"
            "          └         ┘     └         ┘     └         ┘     \r\n");

  // On the screen the arrow points at the line of x, and no line end follows the bottom line.
  OnScreen(ReducedWith(3, 2), 3, {}, basis, true);
  EXPECT_EQ(WindowRow(10, 60), "      Die Lösungsmenge besteht aus allen Vektoren der Form: ");
  EXPECT_EQ(WindowRow(11), Blanks(78));
  EXPECT_EQ(WindowRow(12, 54), "          ┌         ┐     ┌         ┐     ┌         ┐ ");
  EXPECT_EQ(WindowRow(13, 58), "      →   │   1.000 │     │  -1.000 │     │  -1.000 │     ");
  EXPECT_EQ(WindowRow(14, 53), "      x = │   0.000 │ + r │   0.000 │ + s │   1.000 │");
  EXPECT_EQ(WindowRow(15, 58), "          │   0.000 │     │   1.000 │     │   0.000 │     ");
  EXPECT_EQ(WindowRow(16, 58), "          └         ┘     └         ┘     └         ┘     ");
  EXPECT_EQ(WindowRow(17), Blanks(78));
  EXPECT_EQ(console.CursorRow(), 16);
  EXPECT_EQ(console.CursorColumn(), 59);
}

TEST_F(ReportTest, SolutionSetOfThreeFreeVariablesKeepsEveryVectorInItsColumns) {
  // n = 6: no spacer; vector r has its brackets in columns 11 + 16r and 21 + 16r.
  Rows rows(4, std::vector<long double>(6));
  for (int r = 0; r <= 3; ++r) {
    // Every entry differs, so a swapped vector or component shows up. The added 0.0625 is a power
    // of two and thus stored exactly, a true tie at three decimals that rounds away from zero:
    // -1.0625 prints as -1.063.
    for (int j = 0; j < 6; ++j) rows[r][j] = -(10 * r + j + 1) - 0.0625L;
  }
  const std::string text = Printed(ReducedWith(6, 3), 6, {}, BasisOf(rows), true);
  std::vector<std::string> lines;
  // Only text that ends in a line end is collected, so a bottom line without one would leave eight
  // lines and fail the count below.
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 9u);  // heading, top, 6 components, bottom with the closing line end
  EXPECT_NE(lines[1].find("┌"), std::string::npos) << "no spacer after the heading";
  const std::u32string letters = U"rst";
  for (int line = 1; line <= 8; ++line) {
    // Compare by code points, the box characters are one column each.
    std::u32string cells;
    for (std::size_t i = 0; i < lines[line].size();) {
      auto c = static_cast<unsigned char>(lines[line][i]);
      int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      // Decodes UTF-8: the mask keeps the payload bits of the lead byte, and each following byte
      // adds six. For the vertical bar E2 94 82, E2 & 0F gives 2, then 94 makes it 94 hex and 82
      // makes it 2502 hex.
      char32_t cp = length == 1 ? c : c & (0x3F >> (length - 1));
      for (int k = 1; k < length; ++k) cp = (cp << 6) | (lines[line][i + k] & 0x3F);
      cells += cp;
      i += static_cast<std::size_t>(length);
    }
    if (line >= 2) {
      // The fourth vector ends in column 21 + 3 * 16 = 69. The line of x stops there, the others
      // go on with five blanks. That line is the second component even for n = 6, unlike the
      // solution column, where it moves to the fifth for n = 9.
      EXPECT_EQ(cells.size(), line == 3 ? 69u : 74u) << line;
    }
    for (int r = 0; r <= 3; ++r) {
      // These are string indexes from 0, one less than the columns named above.
      const std::size_t left = 10 + 16 * r;
      const std::size_t right = 20 + 16 * r;
      const char32_t leftBox = line == 1 ? U'┌' : line == 8 ? U'└' : U'│';
      const char32_t rightBox = line == 1 ? U'┐' : line == 8 ? U'┘' : U'│';
      EXPECT_EQ(cells[left], leftBox) << "line " << line << " vector " << r;
      EXPECT_EQ(cells[right], rightBox) << "line " << line << " vector " << r;
      if (line >= 2 && line <= 7) {
        const int component = line - 1;
        const std::string value = "-" + std::to_string(10 * r + component) + ".063";
        // Right-aligns the number in its 8 columns; the longest, such as -36.063, takes 7.
        std::u32string expected(8 - value.size(), U' ');
        expected.append(value.begin(), value.end());
        EXPECT_EQ(cells.substr(left + 1, 8), expected) << "line " << line << " vector " << r;
      }
      if (line == 3 && r < 3) {
        // The letter after a vector belongs to the next one: r follows the particular solution,
        // and nothing follows the last vector.
        EXPECT_EQ(cells.substr(right + 1, 5), std::u32string(U" + ") + letters[r] + U" ");
      }
    }
  }
}

// One column per vector, the particular solution first, and one line per component, with two
// decimals in 7 columns. On paper an empty line closes the listing.
TEST_F(ReportTest, FourAndMoreFreeVariablesAreListedPlainly) {
  const Matrix basis = BasisOf(
      {{15, 0, 0, 0, 0}, {-5, 0, 0, 0, 1}, {-4, 0, 0, 1, 0}, {-3, 0, 1, 0, 0}, {-2, 1, 0, 0, 0}});
  const std::string listing =
      "Das LGS ist 4-fach unterbestimmt. Vereinfachte Darstellung der Lösungsvektoren\r\n"
      "  15.00  -5.00  -4.00  -3.00  -2.00\r\n"
      "   0.00   0.00   0.00   0.00   1.00\r\n"
      "   0.00   0.00   0.00   1.00   0.00\r\n"
      "   0.00   0.00   1.00   0.00   0.00\r\n"
      "   0.00   1.00   0.00   0.00   0.00\r\n";
  EXPECT_EQ(Printed(ReducedWith(5, 4), 5, {}, basis, true), listing + "\r\n");
  OnScreen(ReducedWith(5, 4), 5, {}, basis, true);
  // The heading is exactly 78 columns wide, the full window row, so no padding is added.
  EXPECT_EQ(WindowRow(12),
            "Das LGS ist 4-fach unterbestimmt. Vereinfachte Darstellung der Lösungsvektoren");
}

TEST_F(ReportTest, NineFreeVariablesListTenVectors) {
  Matrix basis{};
  // Vector r has r as its first component, so the first line of numbers must count from 0 to 9 and
  // shows both the number of vectors and their order. Ten fields of 7 columns take 70 of the
  // window's 78.
  for (int r = 0; r <= 9; ++r) basis[r][1] = ToReal6(r);
  const std::string text = Printed(ReducedWith(9, 9), 9, {}, basis, true);
  EXPECT_EQ(text.substr(0, 14), "Das LGS ist 9-");
  EXPECT_NE(text.find("\r\n   0.00   1.00   2.00   3.00   4.00   5.00   6.00   7.00   8.00   "
                      "9.00\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace merko
