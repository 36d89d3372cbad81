// F8 from the single-step question to the report: on the screen, on the printer (one job per
// command), and the overflow that is reported instead of printed.

#include "app/solve_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/cp437.h"
#include "support/scripted_terminal.h"
#include "support/table.h"
#include "tests/solver/exact_fraction.h"
#include "tests/solver/solver_support.h"

namespace merko {
namespace {

using testing::RecordingPrinter;
using testing::RowText;
using testing::SystemOf;
using testing::TypedSystem;

// The command is called without the menu, so the fixture supplies the window and attribute, and
// each test queues a key for every question it expects.
class SolveCommandTest : public ::testing::Test {
 protected:
  testing::ScriptedTerminal term;
  Console console{term};
  RecordingPrinter printer;
  ProgramState state{console, printer};

  SolveCommandTest() {
    console.SetWindow(2, 4, 79, 24);  // as the menu starts every command
    console.SetAttribute(7);
  }
  void System(const std::vector<std::vector<long double>>& rows) {
    // Each row holds its coefficients and then the right-hand side, so {{2, 1, 3}, {1, 3, 5}}
    // stands for 2x + y = 3 and x + 3y = 5. The number of rows becomes the number of variables.
    state.CurrentMatrix = SystemOf(rows);
    state.VarCount = static_cast<std::int16_t>(rows.size());
  }
  void PrinterOn() { state.OutputChannel.BindToPrinter(); }
  std::string WindowRow(int row, int width) {
    // Window row 1 is screen row 4 and window column 1 is screen column 2. WindowRow(9, 29) thus
    // reads row 12, columns 2 to 30.
    return RowText(console.Model(), row + 3, 2, 1 + width);
  }
};

TEST_F(SolveCommandTest, OnTheScreenTheReportStandsBelowTheSystem) {
  System({{2, 1, 3}, {1, 3, 5}});
  std::string question;
  // The callback runs before the n is read, while the question is still in the status line. The 2
  // answers the question for decimals.
  term.Then([&] { question = RowText(console.Model(), 25, 1, 79); }).Type("n").Line("2");
  SolveCommand(console, state);

  EXPECT_EQ(question.substr(26, 28), "Einzelschritt-Modus ? (j/n) ");
  EXPECT_FALSE(state.SingleStep);
  EXPECT_EQ(state.CurrentMatrix, SystemOf({{2, 1, 3}, {1, 3, 5}})) << "shown as entered";
  // Half of the first row is subtracted from the second: 3 - 0.5 = 2.5 and 5 - 1.5 = 3.5. Back
  // substitution gives 3.5 / 2.5 = 1.4 and (3 - 1.4) / 2 = 0.8.
  EXPECT_EQ(state.WorkMatrix, SystemOf({{2, 1, 3}, {0, 2.5L, 3.5L}}));
  EXPECT_EQ(state.SolutionVector[1], ToReal6(0.8L));
  EXPECT_EQ(state.SolutionVector[2], ToReal6(1.4L));
  EXPECT_EQ(WindowRow(9, 29), "      Der Lösungsvektor ist: ");
  EXPECT_EQ(WindowRow(12, 21), "      →    │   0.80 │");
  EXPECT_EQ(WindowRow(13, 21), "      x =  │   1.40 │");
  EXPECT_EQ(term.KeysLeft(), 0u);
  EXPECT_EQ(printer.FinishCalls, 0) << "no job while the channel is on the screen";
}

TEST_F(SolveCommandTest, WithSingleStepTheTraceComesFirstAndNoDecimalsAreAsked) {
  System({{1, 1, 2}, {2, 2, 4}});
  std::string traceLine;
  // The first Return passes the pause after the listing; the trace line is read while the second
  // pause waits. No decimals are queued, as a system with many solutions does not ask for them.
  term.Type("j").Return().Then([&] { traceLine = WindowRow(5, 58); }).Return();
  SolveCommand(console, state);
  // The second row is twice the first, so the factor is -2 and the whole row becomes zero, which
  // leaves one free parameter r.
  EXPECT_EQ(traceLine, "   Addition des ( -2.00)-fachen der 1-ten zur 2-ten Zeile:");
  EXPECT_EQ(term.KeysLeft(), 0u);
  // The window is cleared for the system display; the solution set follows it.
  EXPECT_EQ(WindowRow(9, 60), "      Die Lösungsmenge besteht aus allen Vektoren der Form: ");
  EXPECT_EQ(WindowRow(13, 37), "      x = │   0.000 │ + r │   1.000 │");
}

TEST_F(SolveCommandTest, APrintedSolveIsOneJobFinishedWhenTheCommandReturns) {
  System({{1, 1, 2}, {2, 2, 5}});
  PrinterOn();
  // Twice the first row taken from the second leaves 0 = 1. The system is unsolvable, and no
  // question for decimals follows.
  term.Type("n");
  SolveCommand(console, state);
  ASSERT_EQ(printer.Jobs.size(), 1u);
  EXPECT_EQ(PrintableText(printer.Jobs[0]),
            "\r\n"
            "    Lösung linearer Gleichungssysteme\r\n"
            "    mittels MERKO-Algorithmus'\r\n"
            "\r\n"
            "   1.00   1.00  │   2.00\r\n"
            "   2.00   2.00  │   5.00\r\n"
            "\r\n"
            "   1.00   1.00  │   2.00\r\n"
            "   0.00   0.00  │   1.00\r\n"
            "\r\n"
            "      Das LGS ist unlösbar.\r\n");
  EXPECT_TRUE(state.OutputChannel.PrinterOn());

  term.Type("n").Line("3");
  System({{2, 1, 3}, {1, 3, 5}});
  SolveCommand(console, state);
  ASSERT_EQ(printer.Jobs.size(), 2u) << "the next solve is a job of its own";
  // The second job starts with the line end that opens the title block, so nothing of the first
  // one runs into it.
  EXPECT_EQ(printer.Jobs[1].substr(0, 2), "\r\n");
}

TEST_F(SolveCommandTest, AnUnsolvableSystemLeavesTheResultsOfTheLastSolve) {
  System({{2, 1, 3}, {1, 3, 5}});
  term.Type("n").Line("2");
  SolveCommand(console, state);
  // Copies, because the second solve works on the same state. They hold the solution (0.8, 1.4),
  // which must still be there after the unsolvable system.
  const Vector solution = state.SolutionVector;
  const Matrix basis = state.BasisMatrix;
  System({{1, 1, 2}, {2, 2, 5}});
  term.Type("n");
  SolveCommand(console, state);
  EXPECT_EQ(state.SolutionVector, solution);
  EXPECT_EQ(state.BasisMatrix, basis);
  EXPECT_EQ(WindowRow(9, 27), "      Das LGS ist unlösbar.");
}

TEST_F(SolveCommandTest, OverflowIsReportedAndNothingIsPrinted) {
  for (bool singleStep : {false, true}) {
    // The elimination goes beyond the range (a22 = -2E38), and so does the exact x3 = 1E60.
    System({{1, 1e38L, 0, 1}, {1, -1e38L, 0, 1}, {0, 0, 1e-30L, 1e30L}});
    WriteText(console.Screen(), "vorher", 0);
    std::string message;
    term.OnWait = [&](const ScreenModel& m, int ms) {
      if (ms == 1500) message = RowText(m, 25, 26, 54);
    };
    // With single step the system is listed and paused over before the first row operation.
    term.Type(singleStep ? "j" : "n");
    if (singleStep) term.Return();
    SolveCommand(console, state);
    EXPECT_EQ(message, "Zahlenbereich überschritten !") << singleStep;
    EXPECT_EQ(term.KeysLeft(), 0u);
    for (int row = 7; row <= 20; ++row) {
      EXPECT_EQ(WindowRow(row, 78), std::string(78, ' ')) << "row " << row;
    }
  }
}

TEST_F(SolveCommandTest, OverflowOnThePrinterThrowsTheJobAway) {
  for (bool singleStep : {false, true}) {
    SCOPED_TRACE(singleStep ? "single step" : "direct");
    // The elimination has nothing to do here; the overflow comes from the division 1e30 / 1e-30 =
    // 1e60. By then the title is already in the job, so there is something to drop.
    System({{1, 0, 0}, {0, 1e-30L, 1e30L}});
    PrinterOn();
    // The counter runs on through both rounds, so each round compares with its own starting value.
    const int drops = printer.DropCalls;
    std::string message;
    term.OnWait = [&](const ScreenModel& m, int ms) {
      if (ms == 1500) message = RowText(m, 25, 26, 54);
    };
    // On the printer the trace does not wait: no key after the single-step answer.
    term.Type(singleStep ? "j" : "n");
    SolveCommand(console, state);
    EXPECT_EQ(message, "Zahlenbereich überschritten !");
    EXPECT_EQ(term.KeysLeft(), 0u);
    EXPECT_EQ(printer.DropCalls, drops + 1);
    EXPECT_TRUE(printer.Jobs.empty()) << "nothing is printed";
    EXPECT_TRUE(printer.Writes.empty()) << "no job stays open";
    EXPECT_TRUE(state.OutputChannel.PrinterOn());
  }
  // The next solve prints as usual, without the dropped title in front.
  System({{2, 1, 3}, {1, 3, 5}});
  term.Type("n").Line("2");
  SolveCommand(console, state);
  ASSERT_EQ(printer.Jobs.size(), 1u);
  const std::string job = PrintableText(printer.Jobs[0]);
  const std::string title = "\r\n    Lösung linearer Gleichungssysteme\r\n";
  EXPECT_EQ(job.find(title), 0u);
  // The search from position 1 passes over the title at the start and would find a second one.
  EXPECT_EQ(job.find(title, 1), std::string::npos) << "one title only";
}

TEST_F(SolveCommandTest, APrinterThatFailsStopsTheProgram) {
  struct Case {
    // Number of the write that fails, counted from 1; 0 lets all of them pass, so that only
    // FinishCode takes effect. Writes 1, 3, 5 and 6 are the line ends, with the two title texts as
    // 2 and 4 between them.
    int FailAtWrite;
    int FinishCode;
    const char* Stop;
  };
  // Each line end of the title block stops at its own place.
  for (const Case& c : {Case{1, 0, "Runtime error 160 at 0005:0010\\."},
                        Case{3, 0, "Runtime error 160 at 0005:0012\\."},
                        Case{5, 0, "Runtime error 160 at 0005:0013\\."},
                        Case{6, 0, "Runtime error 160 at 0005:0014\\."},
                        Case{0, 160, "Runtime error 160 at 0005:0030\\."}}) {
    // The block runs in a child process, so every case starts from the untouched fixture and the
    // exit does not end the test run.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          System({{2, 1, 3}, {1, 3, 5}});
          PrinterOn();
          printer.FailAtWrite = c.FailAtWrite;
          printer.FinishCode = c.FinishCode;
          term.Type("n").Line("2");
          SolveCommand(console, state);
        },
        ::testing::ExitedWithCode(160), c.Stop);
  }
}

// The result part of a printed job: from the verdict's line to the end.
std::string PrintedResult(const std::string& job) {
  const std::string text = PrintableText(job);
  // The verdict lines start with Der, Die or Das after six blanks, while matrix rows have digits
  // there. Adding 2 skips the line end. Without a match the whole job is returned, so the failing
  // comparison shows it.
  const std::size_t start = text.find("\r\n      D");
  return start == std::string::npos ? text : text.substr(start + 2);
}

// The Hilbert matrix, entries 1/(i + j - 1) typed to 20 significant digits, and as right-hand
// side the row sums of the typed entries, so that the typed system is solved by (1, ..., 1).
std::vector<std::vector<std::string>> HilbertRows(int n) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= n; ++i) {
    std::vector<std::string> row;
    mpq_class sum = 0;
    for (int j = 1; j <= n; ++j) {
      char text[64];
      gmp_snprintf(text, sizeof text, "%.19Fe",
                   mpf_class(mpq_class(1, i + j - 1), 256).get_mpf_t());
      row.emplace_back(text);
      // Adds the value of the text, not 1/(i + j - 1) itself: 1/3 is already rounded when typed,
      // and an exact sum would no longer fit the solution (1, ..., 1).
      sum += testing::Fraction::Decimal(text).Rational();
    }
    char text[64];
    // The sum gets 26 significant digits. The smallest entry for n = 8, 1/15, has its last digit
    // at 10^-21, so 25 decimals hold the sum without rounding.
    gmp_snprintf(text, sizeof text, "%.25Fe", mpf_class(sum, 256).get_mpf_t());
    row.emplace_back(text);
    rows.push_back(row);
  }
  return rows;
}

struct ExactCase {
  const char* Name;
  std::vector<std::vector<std::string>> Rows;
  std::string Result;  // the printed result, decimals 6 for one solution
};

// Googletest finds this by the argument's type and prints the case's name instead of its contents.
void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.Name; }

const std::string kExactNote =
    "      Hinweis: 12 Stellen genügen nicht, das Ergebnis ist exakt berechnet.\r\n";
const std::string kIllNote =
    "      Hinweis: Das LGS ist schlecht konditioniert, die Lösung ist unsicher.\r\n";

std::string UnitColumn(int n) {
  std::string text = "      Der Lösungsvektor ist: \r\n";
  // Up to five variables a blank line follows the heading; with more it is left out.
  if (n <= 5) text += "\r\n";
  text += "           ┌            ┐\r\n";
  for (int i = 1; i <= n; ++i) {
    // The label stands in row n / 2 + 1: row 2 for two variables, row 5 for eight.
    text += i == n / 2 + 1 ? "      x =  │" : "           │";
    text += "   1.000000 │\r\n";
  }
  return text + "           └            ┘\r\n";
}

TEST_F(SolveCommandTest, TheExactResultIsReportedWhereSixBytesGetItWrong) {
  const ExactCase cases[] = {
      {"epsilon 1e-9",
       {{"1", "1", "2"}, {"1", "1.000000001", "2.000000001"}},
       UnitColumn(2) + kIllNote + kExactNote},
      {"epsilon 2e-9",
       {{"1", "1", "2"}, {"1", "1.000000002", "2.000000002"}},
       UnitColumn(2) + kIllNote + kExactNote},
      {"epsilon 5e-9",
       {{"1", "1", "2"}, {"1", "1.000000005", "2.000000005"}},
       UnitColumn(2) + kIllNote + kExactNote},
      {"epsilon 1e-10",
       {{"1", "1", "2"}, {"1", "1.0000000001", "2.0000000001"}},
       UnitColumn(2) + kIllNote + kExactNote},
      // Exactly dependent: six bytes see the dependence too, and their result stands.
      {"dependent decimals",
       {{"0.1", "0.2", "0.3"}, {"0.3", "0.6", "0.9"}},
       "      Die Lösungsmenge besteht aus allen Vektoren der Form: \r\n"
       "\r\n"
       "          ┌         ┐     ┌         ┐ \r\n"
       "          │   3.000 │     │  -2.000 │     \r\n"
       "      x = │   0.000 │ + r │   1.000 │\r\n"
       "          └         ┘     └         ┘     \r\n"},
      // The right-hand side's 10^-9 is no remainder: no solution at all.
      {"six bytes solvable, exactly unsolvable",
       {{"1", "1", "2"}, {"1", "1", "2.000000001"}},
       "      Das LGS ist unlösbar.\r\n" + kExactNote},
      // The coefficient's 10^-9 is no remainder: one solution, far out.
      {"six bytes unsolvable, exactly solvable",
       {{"1", "1", "2"}, {"1", "1.000000001", "3"}},
       "      Der Lösungsvektor ist: \r\n"
       "\r\n"
       "           ┌            ┐\r\n"
       "           │-999999998.000000 │\r\n"
       "      x =  │1000000000.000000 │\r\n"
       "           └            ┘\r\n" +
           kIllNote + kExactNote},
      // Solved exactly for the values as stored, which differ from the typed ones from the
      // thirteenth digit on: a condition number of 10^10 turns that into 10^-4.
      {"Hilbert 8", HilbertRows(8),
       "      Der Lösungsvektor ist: \r\n"
       "           ┌            ┐\r\n"
       "           │   1.000000 │\r\n"
       "           │   0.999998 │\r\n"
       "           │   1.000031 │\r\n"
       "           │   0.999834 │\r\n"
       "      x =  │   1.000440 │\r\n"
       "           │   0.999386 │\r\n"
       "           │   1.000432 │\r\n"
       "           │   0.999879 │\r\n"
       "           └            ┘\r\n" +
           kIllNote + kExactNote},
  };
  for (const ExactCase& c : cases) {
    const testing::RowTrace row(c);
    state.CurrentMatrix = TypedSystem(c.Rows);
    state.VarCount = static_cast<std::int16_t>(c.Rows.size());
    PrinterOn();
    printer.Jobs.clear();
    term.Type("n").Line("6");
    SolveCommand(console, state);
    ASSERT_EQ(printer.Jobs.size(), 1u);
    EXPECT_EQ(PrintedResult(printer.Jobs[0]), c.Result);
  }
}

// Two systems whose six-byte solve goes beyond the range although their exact solution lies well
// within it: a in the elimination (a22 about 2.9E38), b in the back substitution (a12 x2 about
// 9.7E38).
struct SettledCase {
  const char* Name;
  std::vector<std::vector<std::string>> Rows;
  std::string X1;  // the values at 6 decimals
  std::string X2;
  std::string Keys;  // with the trace: the Returns of its pauses before the overflow
};

void PrintTo(const SettledCase& c, std::ostream* os) { *os << c.Name; }

const SettledCase kSettled[] = {
    {"a",
     {{"8.09915034E36", "-2.330459049E37", "24.6"}, {"1.34373773E38", "-9.4E37", "3.42"}},
     "  -0.000000",
     "  -0.000000",
     "\r"},
    {"b",
     {{"2.733544359E17", "8.833761173E15", "3.9472838021E-7"},
      {"3.8E-14", "0.000098603", "-1.0859E19"}},
     "3558928248791225070000.000000",
     "-110128495077541498000000.000000",
     "\r\r"},
};

std::string SettledColumn(const SettledCase& c) {
  return "      Der Lösungsvektor ist: \r\n"
         "\r\n"
         "           ┌            ┐\r\n"
         "           │" +
         c.X1 +
         " │\r\n"
         "      x =  │" +
         c.X2 +
         " │\r\n"
         "           └            ┘\r\n" +
         kExactNote;
}

TEST_F(SolveCommandTest, AnOverflowWhoseExactResultLiesWithinTheRangeIsReportedOnTheScreen) {
  for (const SettledCase& c : kSettled) {
    for (bool singleStep : {false, true}) {
      const testing::RowTrace row(c);
      SCOPED_TRACE(singleStep ? "single step" : "direct");
      state.CurrentMatrix = TypedSystem(c.Rows);
      state.VarCount = 2;
      std::string message;
      term.OnWait = [&](const ScreenModel& m, int ms) {
        if (ms == 1500) message = RowText(m, 25, 1, 79);
      };
      if (singleStep) {
        term.Type("j");
        for (char key : c.Keys) term.Type(std::string(1, key));
      } else {
        term.Type("n").Line("6");
      }
      SolveCommand(console, state);
      EXPECT_EQ(message, "") << "no message";
      EXPECT_EQ(term.KeysLeft(), 0u);
      EXPECT_EQ(WindowRow(9, 29), "      Der Lösungsvektor ist: ");
      EXPECT_EQ(WindowRow(12, 14 + static_cast<int>(c.X1.size())), "      →    │" + c.X1 + " │");
      EXPECT_EQ(WindowRow(13, 14 + static_cast<int>(c.X2.size())), "      x =  │" + c.X2 + " │");
      EXPECT_EQ(WindowRow(15, 76),
                "      Hinweis: 12 Stellen genügen nicht, das Ergebnis ist exakt berechnet.  ")
          << "the exact result's note, and no note on the condition";
    }
  }
}

TEST_F(SolveCommandTest, AnOverflowWhoseExactResultLiesWithinTheRangeIsPrinted) {
  PrinterOn();
  for (const SettledCase& c : kSettled) {
    for (bool singleStep : {false, true}) {
      const testing::RowTrace row(c);
      SCOPED_TRACE(singleStep ? "single step" : "direct");
      state.CurrentMatrix = TypedSystem(c.Rows);
      state.VarCount = 2;
      printer.Jobs.clear();
      // On paper the trace does not wait.
      term.Type(singleStep ? "j" : "n");
      if (!singleStep) term.Line("6");
      SolveCommand(console, state);
      EXPECT_EQ(term.KeysLeft(), 0u);
      ASSERT_EQ(printer.Jobs.size(), 1u);
      const std::string job = PrintableText(printer.Jobs[0]);
      EXPECT_EQ(PrintedResult(printer.Jobs[0]), SettledColumn(c));
      const std::string before = job.substr(0, job.find("\r\n      D"));
      // One vertical line in each listed row.
      std::size_t listed = 0;
      for (std::size_t at = before.find("│"); at != std::string::npos;
           at = before.find("│", at + 1)) {
        ++listed;
      }
      if (singleStep) {
        // The trace up to the step that went beyond: the system, its column, and for b the one
        // row operation with the matrix after it.
        EXPECT_NE(before.find("   Erzeugung von Nullen in der 1-ten Spalte"), std::string::npos);
        EXPECT_EQ(listed, c.Keys.size() * 2);
      } else {
        EXPECT_EQ(listed, 2u) << "the entered system only, no reduced one:\n" << before;
      }
    }
  }
}

}  // namespace
}  // namespace merko
