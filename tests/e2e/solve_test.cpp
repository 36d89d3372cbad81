// Solving through a real terminal: F8 with and without the single-step trace, the report pause,
// the decimals question, and the report below the system. Each report is checked by one line: its
// layout is the report test's.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "support/pty_session.h"

namespace merko::testing {
namespace {

constexpr std::string_view kPause = " Weiter mit < RETURN > !! ";
constexpr std::string_view kNote =
    "      Hinweis: Das LGS ist schlecht konditioniert, die Lösung ist unsicher.";
constexpr std::string_view kExactNote =
    "      Hinweis: 12 Stellen genügen nicht, das Ergebnis ist exakt berechnet.";

// At the menu: the system entered with F5, then F8 with `singleStep` ("j" or "n") as the answer
// to the single-step question.
void EnterAndSolve(PtySession& session, const std::vector<std::vector<std::string>>& rows,
                   const char* singleStep) {
  ASSERT_NO_FATAL_FAILURE(TypeSystem(session, rows));
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_NO_FATAL_FAILURE(PressSolve(session, singleStep));
}

// From a fresh start: EnterAndSolve.
void StartSolving(PtySession& session, const std::vector<std::vector<std::string>>& rows,
                  const char* singleStep) {
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_NO_FATAL_FAILURE(EnterAndSolve(session, rows, singleStep));
}

// After F8 without the single-step trace: the answer to the decimals question `decimals`; returns
// with the report drawn and the menu back.
void AnswerDecimals(PtySession& session, const std::string& decimals) {
  ASSERT_TRUE(session.WaitForText(25, kDecimals)) << session.ScreenText();
  session.Type(decimals + "\r");
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
}

// From a fresh start: the system solved without the single-step trace, the answer to the decimals
// question `decimals`; returns with the report drawn and the menu back.
void SolveWithDecimals(PtySession& session, const std::vector<std::vector<std::string>>& rows,
                       const std::string& decimals) {
  ASSERT_NO_FATAL_FAILURE(StartSolving(session, rows, "n"));
  ASSERT_NO_FATAL_FAILURE(AnswerDecimals(session, decimals));
}

// Screen columns 2 to 1 + width of a row: the work window from its first column.
std::string Window(const PtySession& session, int row, int width) {
  return session.RowText(row, 2, 1 + width);
}

TEST(SolveE2e, WithoutSingleStepTheDecimalsAreAskedAndTheColumnStandsBelowTheSystem) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(SolveWithDecimals(session, {{"2", "1", "3"}, {"1", "3", "5"}}, "2"));

  SCOPED_TRACE("the screen:\n" + session.ScreenText());
  // The system as entered, and below it the report's line of x.
  EXPECT_EQ(session.RowText(9, 8, 29), "1   2.00   1.00   3.00");
  EXPECT_EQ(Window(session, 16, 21), "      x =  │   1.40 │");
}

TEST(SolveE2e, AnIllConditionedSystemGetsTheNoteBelowTheColumn) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(
      SolveWithDecimals(session, {{"1", "1", "2"}, {"1", "1.000001", "2.000001"}}, "2"));

  EXPECT_EQ(Window(session, 18, 78), std::string(kNote) + Blanks(3)) << session.ScreenText();
}

// x + y = 2, x + 1.000000001 y = 2.000000001: six bytes take the 10^-9 for a remainder and see a
// solution set; the exact solution (1, 1) is shown, with both notes.
TEST(SolveE2e, TheExactResultStandsWhereTwelveDigitsDoNotSuffice) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(
      SolveWithDecimals(session, {{"1", "1", "2"}, {"1", "1.000000001", "2.000000001"}}, "2"));

  SCOPED_TRACE("the screen:\n" + session.ScreenText());
  EXPECT_EQ(Window(session, 15, 21), "      →    │   1.00 │");
  EXPECT_EQ(Window(session, 16, 21), "      x =  │   1.00 │");
  EXPECT_EQ(Window(session, 18, 78), std::string(kNote) + Blanks(3));
  EXPECT_EQ(Window(session, 19, 78), std::string(kExactNote) + Blanks(4));
}

TEST(SolveE2e, SingleStepPausesAtColumnFiftyForReturnOrEscape) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(StartSolving(session, {{"2", "1", "3"}, {"1", "3", "5"}}, "j"));
  // The matrix as it stands, then the prompt at window column 50, blinking black on grey.
  ASSERT_TRUE(session.WaitForText(6, kPause, 51)) << session.ScreenText();
  ASSERT_TRUE(session.Settle());
  {
    SCOPED_TRACE("the screen:\n" + session.ScreenText());
    EXPECT_EQ(Window(session, 4, 24), "   2.00   1.00  │   3.00");
    EXPECT_EQ(Window(session, 5, 24), "   1.00   3.00  │   5.00");
    for (int column = 51; column <= 76; ++column) {
      EXPECT_EQ(session.AttributeAt(column, 6), 240) << "column " << column;
    }
  }
  // Other keys do nothing.
  session.Type("x ");
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(session.RowText(7, 2, 79), Blanks(78));

  // ESC leaves the prompt standing; the column line follows right behind it.
  session.Press(PtyKey::Escape);
  ASSERT_TRUE(session.WaitForText(8, "   Addition des ( -0.50)-fachen der 1-ten zur 2-ten Zeile:"))
      << session.ScreenText();
  ASSERT_TRUE(session.WaitForText(11, kPause, 51)) << session.ScreenText();
  ASSERT_TRUE(session.Settle());
  {
    SCOPED_TRACE("the screen:\n" + session.ScreenText());
    EXPECT_EQ(session.RowText(6, 51, 79), std::string(kPause) + "   ");
    EXPECT_EQ(session.RowText(7, 2, 72),
              "Erzeugung von Nullen in der 1-ten Spalte unterhalb der Hauptdiagonalen:");
    EXPECT_EQ(Window(session, 9, 24), "   2.00   1.00  │   3.00");
    EXPECT_EQ(Window(session, 10, 24), "   0.00   2.50  │   3.50");
  }

  // Return ends the last pause; no decimals are asked: 6 of them, at width 11.
  session.Press(PtyKey::Return);
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(Window(session, 16, 25), "      x =  │   1.400000 │") << session.ScreenText();
}

TEST(SolveE2e, AnUnderdeterminedSystemShowsTheSolutionSetColumns) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(StartSolving(
      session, {{"1", "1", "1", "1"}, {"2", "2", "2", "2"}, {"3", "3", "3", "3"}}, "n"));
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());

  EXPECT_EQ(Window(session, 17, 53), "      x = │   0.000 │ + r │   0.000 │ + s │   1.000 │")
      << session.ScreenText();
}

// Systems on which rounding leaves a remainder where exact arithmetic gives 0, or whose first
// pivot is tiny, each with the answer exact arithmetic gives; one after the other in one session.
TEST(SolveE2e, RemaindersAndTinyPivotsGetTheExactAnswer) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));

  ASSERT_NO_FATAL_FAILURE(EnterAndSolve(
      session, {{"-5", "0", "-5", "5"}, {"2", "3", "-1", "3"}, {"0", "1", "-1", "1"}}, "n"));
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(Window(session, 13, 27), "      Das LGS ist unlösbar.") << session.ScreenText();

  ASSERT_NO_FATAL_FAILURE(EnterAndSolve(session, {{"1E-30", "1", "1"}, {"1", "1", "2"}}, "n"));
  ASSERT_NO_FATAL_FAILURE(AnswerDecimals(session, "12"));
  EXPECT_EQ(Window(session, 15, 31), "      →    │   1.000000000000 │") << session.ScreenText();

  ASSERT_NO_FATAL_FAILURE(
      EnterAndSolve(session, {{"0.1", "0.2", "0.3"}, {"0.3", "0.6", "0.9"}}, "n"));
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(Window(session, 15, 42), "      →   │   3.000 │     │  -2.000 │     ")
      << session.ScreenText();
}

TEST(SolveE2e, AContradictorySystemIsUnsolvable) {
  PtySession session;
  ASSERT_NO_FATAL_FAILURE(StartSolving(session, {{"1", "1", "2"}, {"2", "2", "5"}}, "n"));
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(Window(session, 12, 27), "      Das LGS ist unlösbar.") << session.ScreenText();
}

}  // namespace
}  // namespace merko::testing
