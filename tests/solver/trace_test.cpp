// The single-step trace of the elimination: its lines, the listings after every exchange and row
// operation, the pauses and the beep; and the report title of printed output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/report_channel.h"
#include "numeric/parse_real.h"
#include "solver/eliminate.h"
#include "support/scripted_terminal.h"
#include "tests/solver/solver_support.h"

namespace merko {
namespace {

using testing::RecordingPrinter;
using testing::RowText;
using testing::SystemOf;

// Heads the expected text of every printer run, with or without single step. The screen tests find
// the first matrix row at the very top of the window instead, so a trace on the screen carries no
// title.
const std::string kTitle =
    "\r\n"
    "    Lösung linearer Gleichungssysteme\r\n"
    "    mittels MERKO-Algorithmus'\r\n"
    "\r\n";

// Closes with a single line end: a row operation follows directly below it, while an exchange puts
// an empty line of its own before its bell character. The expected texts therefore have an extra
// "\r\n" only ahead of an exchange.
std::string ColumnLine(int p) {
  return "   Erzeugung von Nullen in der " + std::to_string(p) +
         "-ten Spalte unterhalb der Hauptdiagonalen:\r\n";
}

// Two kinds of test share this fixture. Printer runs go through Printed and compare the complete
// job text; screen runs call Eliminate with OutputKind::Screen, script the keys for its pauses and
// read the result back from the console's model.
class TraceTest : public ::testing::Test {
 protected:
  // The order of these members matters: they are initialised from top to bottom, console takes
  // term, and channel takes both console and printer.
  testing::ScriptedTerminal term;
  Console console{term};
  RecordingPrinter printer;
  ReportChannel channel{console, printer};

  TraceTest() {
    // The window spans screen columns 2 to 79 and rows 4 to 23, which is 78 by 20 cells. RowText
    // is given screen positions, but the cursor is reported relative to the window, so window row
    // 1 is screen row 4.
    console.SetWindow(2, 4, 79, 23);
    console.SetAttribute(7);
  }

  // The whole printed text of an elimination, as the print job would hold it.
  std::string Printed(const std::vector<std::vector<long double>>& system, bool singleStep) {
    // The screen tests leave this call out, matching the OutputKind they pass.
    channel.BindToPrinter();
    // The eliminated matrix is dropped on return, so a test that also looks at the matrix calls
    // Eliminate itself.
    Matrix m = SystemOf(system);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function returns a string. The number of rows is passed as n, so each row must hold n + 1
    // values.
    EXPECT_TRUE(Eliminate(console, {channel, OutputKind::Printer, singleStep}, m,
                          static_cast<std::int16_t>(system.size())));
    return PrintableText(printer.Job);
  }
};

// The search swaps the pivot row with each row below in turn, even with row 2, whose element is 0
// as well, until a usable pivot stands there. Afterwards column 1 is already clear, and only
// column 2 needs an operation: the factor is -2/1, and row 3 becomes 1 - 2 = -1 and 3 - 4 = -1.
// The 2 under the pivot 1 causes no exchange, since the larger element is not sought.
TEST_F(TraceTest, ExchangesAreTracedOneByOneWithTheMatrixAfterEach) {
  // a[1,1] = a[2,1] = 0: rows 1 and 2, then rows 1 and 3 are exchanged.
  const std::string text = Printed({{0, 1, 1, 2}, {0, 2, 1, 3}, {1, 1, 1, 3}}, true);
  EXPECT_EQ(text, kTitle +
                      "   0.00   1.00   1.00  │   2.00\r\n"
                      "   0.00   2.00   1.00  │   3.00\r\n"
                      "   1.00   1.00   1.00  │   3.00\r\n"
                      "\r\n" +
                      ColumnLine(1) +
                      "\r\n"
                      "\a   1-te und 2-te Zeile tauschen ! Neue Matrix:\r\n"
                      "   0.00   2.00   1.00  │   3.00\r\n"
                      "   0.00   1.00   1.00  │   2.00\r\n"
                      "   1.00   1.00   1.00  │   3.00\r\n"
                      "\r\n"
                      "\r\n"
                      "\a   1-te und 3-te Zeile tauschen ! Neue Matrix:\r\n"
                      "   1.00   1.00   1.00  │   3.00\r\n"
                      "   0.00   1.00   1.00  │   2.00\r\n"
                      "   0.00   2.00   1.00  │   3.00\r\n"
                      "\r\n" +
                      ColumnLine(2) +
                      "   Addition des ( -2.00)-fachen der 2-ten zur 3-ten Zeile:\r\n"
                      "   1.00   1.00   1.00  │   3.00\r\n"
                      "   0.00   1.00   1.00  │   2.00\r\n"
                      "   0.00   0.00  -1.00  │  -1.00\r\n"
                      "\r\n");
  // The last row operation beeps, on paper too; the bell characters went to the printer.
  ASSERT_EQ(term.Tones().size(), 1u);
  EXPECT_EQ(term.Tones()[0].Hz, 400);
  // The one wait is the length of the tone; a printer run does not stop at pauses that would add
  // others.
  EXPECT_EQ(term.Waits(), std::vector<int>{300});
  EXPECT_TRUE(term.Bells().empty());
  EXPECT_EQ(term.KeysLeft(), 0u);
}

// Column 1 is the only one announced: with two equations, nothing lies below the diagonal in
// column 2.
TEST_F(TraceTest, TwoByTwoWithAnExchangeNeedsNoRowOperation) {
  // After the exchange the factor is 0: no line, no pause, and so no beep.
  EXPECT_EQ(Printed({{0, 1, 2}, {3, 1, 5}}, true), kTitle +
                                                       "   0.00   1.00  │   2.00\r\n"
                                                       "   3.00   1.00  │   5.00\r\n"
                                                       "\r\n" +
                                                       ColumnLine(1) +
                                                       "\r\n"
                                                       "\a   1-te und 2-te Zeile tauschen ! "
                                                       "Neue Matrix:\r\n"
                                                       "   3.00   1.00  │   5.00\r\n"
                                                       "   0.00   1.00  │   2.00\r\n"
                                                       "\r\n");
  EXPECT_TRUE(term.Tones().empty());
}

// Clearing column 1 leaves 0 0 1 | 1 in both lower rows. Column 2 is 0 in each, so its one
// exchange swaps equal rows and the listing looks unchanged. The pivot row stays at 2, which is
// why column 3 is announced here, unlike in the regular 3 by 3 systems, and row 2 clears row 3
// with the factor -1.
TEST_F(TraceTest, AColumnWithoutPivotIsTracedAndTheNextColumnTakesTheSameRow) {
  const std::string text = Printed({{1, 1, 1, 3}, {1, 1, 2, 4}, {2, 2, 3, 7}}, true);
  EXPECT_EQ(text, kTitle +
                      "   1.00   1.00   1.00  │   3.00\r\n"
                      "   1.00   1.00   2.00  │   4.00\r\n"
                      "   2.00   2.00   3.00  │   7.00\r\n"
                      "\r\n" +
                      ColumnLine(1) +
                      "   Addition des ( -1.00)-fachen der 1-ten zur 2-ten Zeile:\r\n"
                      "   1.00   1.00   1.00  │   3.00\r\n"
                      "   0.00   0.00   1.00  │   1.00\r\n"
                      "   2.00   2.00   3.00  │   7.00\r\n"
                      "\r\n"
                      "   Addition des ( -2.00)-fachen der 1-ten zur 3-ten Zeile:\r\n"
                      "   1.00   1.00   1.00  │   3.00\r\n"
                      "   0.00   0.00   1.00  │   1.00\r\n"
                      "   0.00   0.00   1.00  │   1.00\r\n"
                      "\r\n" +
                      ColumnLine(2) +
                      "\r\n"
                      "\a   2-te und 3-te Zeile tauschen ! Neue Matrix:\r\n"
                      "   1.00   1.00   1.00  │   3.00\r\n"
                      "   0.00   0.00   1.00  │   1.00\r\n"
                      "   0.00   0.00   1.00  │   1.00\r\n"
                      "\r\n" +
                      ColumnLine(3) +
                      "   Addition des ( -1.00)-fachen der 2-ten zur 3-ten Zeile:\r\n"
                      "   1.00   1.00   1.00  │   3.00\r\n"
                      "   0.00   0.00   1.00  │   1.00\r\n"
                      "   0.00   0.00   0.00  │   0.00\r\n"
                      "\r\n");
  // The two operations in column 1 stay silent; only the one that reaches the last row from the
  // row above it, in column 3, beeps.
  EXPECT_EQ(term.Tones().size(), 1u);
}

TEST_F(TraceTest, ARemainderStoredAsZeroIsExchangedLikeAZero) {
  // Row 2 minus 3 times row 1 leaves a remainder near 10^-13 in a[2,2], stored as 0, and a[3,2]
  // is 0 exactly: column 2 is searched, rows 2 and 3 exchanged, and it has no pivot. The
  // remainder in the last right-hand side goes the same way, so x2 is free.
  Matrix m{};
  // Decimal texts go through ParseReal just as in Entered, so the elements carry the rounding of
  // typed input that the remainders come from.
  const std::vector<std::vector<const char*>> typed = {
      {"0.1", "0.2", "0.3", "0.6"}, {"0.3", "0.6", "1.0", "1.9"}, {"0.2", "0.4", "0.5", "1.1"}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) m[i + 1][j + 1] = ToReal6(ParseReal(typed[i][j]).Value);
  }
  // Printed is not used here because m is examined after the run.
  channel.BindToPrinter();
  ASSERT_TRUE(Eliminate(console, {channel, OutputKind::Printer, true}, m, 3));
  EXPECT_EQ(PrintableText(printer.Job),
            kTitle +
                "   0.10   0.20   0.30  │   0.60\r\n"
                "   0.30   0.60   1.00  │   1.90\r\n"
                "   0.20   0.40   0.50  │   1.10\r\n"
                "\r\n" +
                ColumnLine(1) +
                "   Addition des ( -3.00)-fachen der 1-ten zur 2-ten Zeile:\r\n"
                "   0.10   0.20   0.30  │   0.60\r\n"
                "   0.00   0.00   0.10  │   0.10\r\n"
                "   0.20   0.40   0.50  │   1.10\r\n"
                "\r\n"
                "   Addition des ( -2.00)-fachen der 1-ten zur 3-ten Zeile:\r\n"
                "   0.10   0.20   0.30  │   0.60\r\n"
                "   0.00   0.00   0.10  │   0.10\r\n"
                "   0.00   0.00  -0.10  │  -0.10\r\n"
                "\r\n" +
                ColumnLine(2) +
                "\r\n"
                "\a   2-te und 3-te Zeile tauschen ! Neue Matrix:\r\n"
                "   0.10   0.20   0.30  │   0.60\r\n"
                "   0.00   0.00  -0.10  │  -0.10\r\n"
                "   0.00   0.00   0.10  │   0.10\r\n"
                "\r\n" +
                ColumnLine(3) +
                "   Addition des (  1.00)-fachen der 2-ten zur 3-ten Zeile:\r\n"
                "   0.10   0.20   0.30  │   0.60\r\n"
                "   0.00   0.00  -0.10  │  -0.10\r\n"
                "   0.00   0.00   0.00  │   0.00\r\n"
                "\r\n");
  // The listing's two decimals would show a remainder of 10^-13 as 0.00 too, so the stored values
  // are compared. Had the remainder been kept, it would have served as the pivot in m[2][2]; one
  // left in m[3][4] would turn the last equation into 0 = something non-zero, with no solution.
  EXPECT_EQ(m[2][2], Real6{});
  EXPECT_EQ(m[3][4], Real6{});
  EXPECT_EQ(term.Tones().size(), 1u);
}

// Without the exchange the factor would be -10^30, and row 2 would round to -10^30 | -10^30. That
// gives x2 = 1 but x1 = (1 - 1) / 10^-30 = 0 instead of 1. The small factor is still not 0, so
// unlike in the two by two system above its operation is traced.
TEST_F(TraceTest, ATinyPivotIsExchangedLikeAZeroOne) {
  // 10^-30 is below 2^-10 of the 1 under it: rows 1 and 2 are exchanged, and the factor -10^-30
  // leaves row 2 as it reads, 1 | 1 (x = (1, 1)).
  const std::string text = Printed({{1e-30L, 1, 1}, {1, 1, 2}}, true);
  EXPECT_EQ(text, kTitle +
                      "   0.00   1.00  │   1.00\r\n"
                      "   1.00   1.00  │   2.00\r\n"
                      "\r\n" +
                      ColumnLine(1) +
                      "\r\n"
                      "\a   1-te und 2-te Zeile tauschen ! Neue Matrix:\r\n"
                      "   1.00   1.00  │   2.00\r\n"
                      "   0.00   1.00  │   1.00\r\n"
                      "\r\n"
                      "   Addition des ( -0.00)-fachen der 1-ten zur 2-ten Zeile:\r\n"
                      "   1.00   1.00  │   2.00\r\n"
                      "   0.00   1.00  │   1.00\r\n"
                      "\r\n");
}

// The factor for row 3 is -1/1000 = -0.001, and its right-hand side becomes 4.999, which reads
// 5.00. The announcement of column 2 ends the text, as nothing is left to do there.
TEST_F(TraceTest, ZeroFactorsAreNotTracedAndTinyOnesAre) {
  // Row 2 needs nothing in column 1, nor row 3 in column 2: no line, no pause and, since the
  // last factor is 0, no beep. A factor below 0.005 shows as -0.00.
  const std::string text = Printed({{1000, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 1, 5}}, true);
  EXPECT_EQ(text, kTitle +
                      "1000.00   0.00   0.00  │   1.00\r\n"
                      "   0.00   1.00   0.00  │   1.00\r\n"
                      "   1.00   0.00   1.00  │   5.00\r\n"
                      "\r\n" +
                      ColumnLine(1) +
                      "   Addition des ( -0.00)-fachen der 1-ten zur 3-ten Zeile:\r\n"
                      "1000.00   0.00   0.00  │   1.00\r\n"
                      "   0.00   1.00   0.00  │   1.00\r\n"
                      "   0.00   0.00   1.00  │   5.00\r\n"
                      "\r\n" +
                      ColumnLine(2));
  // An operation was traced in column 1, but it was not the last one, so it does not count for the
  // beep.
  EXPECT_TRUE(term.Tones().empty());
}

TEST_F(TraceTest, WithoutSingleStepThePrinterGetsOnlyTheTitle) {
  // Gives the clearing something to remove; on an empty window the check below would pass by
  // itself. The text fills the 12 cells from column 2 to 13 of screen row 4.
  WriteText(console.Screen(), "alter Inhalt", 0);
  EXPECT_EQ(Printed({{0, 1, 1, 2}, {0, 2, 1, 3}, {1, 1, 1, 3}}, false), kTitle);
  EXPECT_EQ(RowText(console.Model(), 4, 2, 13), std::string(12, ' '))
      << "the work window is cleared all the same";
  EXPECT_TRUE(term.Tones().empty());
}

TEST_F(TraceTest, OnTheScreenWithoutSingleStepNothingIsWritten) {
  WriteText(console.Screen(), "alter Inhalt", 0);
  Matrix m = SystemOf({{2, 1, 3}, {1, 3, 5}});
  ASSERT_TRUE(Eliminate(console, {channel, OutputKind::Screen, false}, m, 2));
  for (int row = 4; row <= 23; ++row)
    EXPECT_EQ(RowText(console.Model(), row, 2, 79), std::string(78, ' '));
  // Window coordinates: the cursor rests in the top left corner, where clearing leaves it.
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(TraceTest, OnTheScreenEachStepPausesAndTheLastRowOperationBeepsFirst) {
  std::vector<std::size_t> tonesAtPause;
  std::vector<std::string> promptRows;
  // Builds a callback that notes, while a pause is waiting, how many tones have sounded and what
  // the prompt's row shows. The row is captured by value because the parameter is gone by the time
  // the callback runs; the two vectors outlive the elimination.
  auto atPause = [&](int row) {
    return [&, row] {
      tonesAtPause.push_back(term.Tones().size());
      promptRows.push_back(RowText(console.Model(), row, 51, 76));
    };
  };
  // Each callback comes before the key that ends its pause. The prompt takes the row below a
  // listing: rows 4 and 5 hold the first, so it stands in row 6, and rows 9 and 10 hold the
  // second, so it stands in row 11.
  term.Then(atPause(6)).Return().Then(atPause(11)).Return();
  Matrix m = SystemOf({{2, 1, 3}, {1, 3, 5}});
  ASSERT_TRUE(Eliminate(console, {channel, OutputKind::Screen, true}, m, 2));

  // No tone before the first pause and one before the second: the beep precedes the prompt instead
  // of following the key.
  EXPECT_EQ(tonesAtPause, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(promptRows, std::vector<std::string>(2, " Weiter mit < RETURN > !! "));
  const ScreenModel& s = console.Model();
  EXPECT_EQ(RowText(s, 4, 2, 25), "   2.00   1.00  │   3.00");
  EXPECT_EQ(RowText(s, 5, 2, 25), "   1.00   3.00  │   5.00");
  // RETURN wipes the prompt, leaving the row blank as the gap between two steps.
  EXPECT_EQ(RowText(s, 6, 2, 79), std::string(78, ' '));
  EXPECT_EQ(RowText(s, 7, 2, 76),
            "   Erzeugung von Nullen in der 1-ten Spalte unterhalb der Hauptdiagonalen:" +
                std::string(1, ' '));
  EXPECT_EQ(RowText(s, 8, 2, 59), "   Addition des ( -0.50)-fachen der 1-ten zur 2-ten Zeile:");
  EXPECT_EQ(RowText(s, 9, 2, 25), "   2.00   1.00  │   3.00");
  EXPECT_EQ(RowText(s, 10, 2, 25), "   0.00   2.50  │   3.50");
  EXPECT_EQ(RowText(s, 11, 2, 79), std::string(78, ' '));
  // Window row 9 is screen row 12, the line below the wiped prompt.
  EXPECT_EQ(console.CursorRow(), 9);
  EXPECT_TRUE(printer.Job.empty());
}

TEST_F(TraceTest, OnTheScreenTheExchangeLineRingsTheBell) {
  // Four pauses: after the first listing, after each of the two exchanges and after the one row
  // operation.
  term.Return().Return().Return().Return();
  Matrix m = SystemOf({{0, 1, 1, 2}, {0, 2, 1, 3}, {1, 1, 1, 3}});
  ASSERT_TRUE(Eliminate(console, {channel, OutputKind::Screen, true}, m, 3));
  // One bell for each exchange. On paper the same character goes into the job and the terminal
  // stays silent.
  EXPECT_EQ(term.Bells().size(), 2u);
  EXPECT_EQ(term.KeysLeft(), 0u);
}

// ESC ends only the pause, not the elimination. The second pause still takes its RETURN, and
// a[2,2] ends as 3 - 0.5 * 1 = 2.5.
TEST_F(TraceTest, EscapeEndsAPauseWithoutALineEndAndTheTraceGoesOn) {
  term.Escape().Return();
  Matrix m = SystemOf({{2, 1, 3}, {1, 3, 5}});
  ASSERT_TRUE(Eliminate(console, {channel, OutputKind::Screen, true}, m, 2));
  // The column line follows the standing prompt in its row from window column 76 and wraps.
  EXPECT_EQ(RowText(console.Model(), 6, 51, 79), " Weiter mit < RETURN > !!    ");
  EXPECT_EQ(RowText(console.Model(), 7, 2, 10), "Erzeugung");
  EXPECT_EQ(m[2][2], ToReal6(2.5L));
}

}  // namespace
}  // namespace merko
