// F8 from the single-step question to the report: on the screen, on the printer (one job per
// command), and the overflow that is reported instead of printed.

#include "app/solve_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/printable_text.h"
#include "support/scripted_terminal.h"
#include "tests/solver/solver_support.h"

namespace merko {
namespace {

using testing::RecordingPrinter;
using testing::RowText;
using testing::SystemOf;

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
    state.CurrentMatrix = SystemOf(rows);
    state.VarCount = static_cast<std::int16_t>(rows.size());
  }
  void PrinterOn() { state.OutputChannel.BindToPrinter(); }
  std::string WindowRow(int row, int width) {
    return RowText(console.Model(), row + 3, 2, 1 + width);
  }
};

TEST_F(SolveCommandTest, OnTheScreenTheReportStandsBelowTheSystem) {
  System({{2, 1, 3}, {1, 3, 5}});
  std::string question;
  term.Then([&] { question = RowText(console.Model(), 25, 1, 79); }).Type("n").Line("2");
  SolveCommand(console, state);

  EXPECT_EQ(question.substr(26, 28), "Einzelschritt-Modus ? (j/n) ");
  EXPECT_FALSE(state.SingleStep);
  EXPECT_EQ(state.CurrentMatrix, SystemOf({{2, 1, 3}, {1, 3, 5}})) << "shown as entered";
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
  term.Type("j").Return().Then([&] { traceLine = WindowRow(5, 58); }).Return();
  SolveCommand(console, state);
  EXPECT_EQ(traceLine, "   Addition des ( -2.00)-fachen der 1-ten zur 2-ten Zeile:");
  EXPECT_EQ(term.KeysLeft(), 0u);
  // The window is cleared for the system display; the solution set follows it.
  EXPECT_EQ(WindowRow(9, 60), "      Die Lösungsmenge besteht aus allen Vektoren der Form: ");
  EXPECT_EQ(WindowRow(13, 37), "      x = │   0.000 │ + r │   1.000 │");
}

TEST_F(SolveCommandTest, APrintedSolveIsOneJobFinishedWhenTheCommandReturns) {
  System({{1, 1, 2}, {2, 2, 5}});
  PrinterOn();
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
  EXPECT_EQ(printer.Jobs[1].substr(0, 2), "\r\n");
}

TEST_F(SolveCommandTest, AnUnsolvableSystemLeavesTheResultsOfTheLastSolve) {
  System({{2, 1, 3}, {1, 3, 5}});
  term.Type("n").Line("2");
  SolveCommand(console, state);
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
    System({{1, 1e38L, 1}, {1, -1e38L, 1}});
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
    System({{1, 0, 0}, {0, 1e-30L, 1e30L}});
    PrinterOn();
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
  EXPECT_EQ(job.find(title, 1), std::string::npos) << "one title only";
}

TEST_F(SolveCommandTest, APrinterThatFailsStopsTheProgram) {
  struct Case {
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

}  // namespace
}  // namespace merko
