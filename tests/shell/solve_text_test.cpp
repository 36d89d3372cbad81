// --solve: each system of a text solved as F8 solves it with the printer on, and its report on
// standard output as the printer gets it.

#include "shell/solve_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/solve_command.h"
#include "console/cp437.h"
#include "numeric/parse_real.h"
#include "store/store_fixture.h"
#include "support/scripted_terminal.h"
#include "support/text_streams.h"
#include "tests/solver/solver_support.h"

namespace merko {
namespace {

using testing::Outcome;
using testing::RecordingPrinter;
using testing::SystemOf;
using testing::WriteFile;

Outcome Solve(const std::vector<std::string>& texts, int decimals = 6, bool trace = false) {
  return testing::Run([&](TextStreams s) { return SolveTexts(texts, decimals, trace, s); });
}

// The sheet F8 prints for the system with the printer on: the answers typed as a user types
// them, the job as the spooler gets it, its line ends those of a text file and the bell of a
// row exchange left out.
std::string PrintedSheet(const Matrix& system, int n, bool trace, int decimals) {
  testing::ScriptedTerminal terminal;
  Console console(terminal);
  console.SetWindow(2, 4, 79, 24);
  RecordingPrinter printer;
  ProgramState state(console, printer);
  state.CurrentMatrix = system;
  state.VarCount = static_cast<std::int16_t>(n);
  state.OutputChannel.BindToPrinter();
  terminal.Type(trace ? "j" : "n");
  // Asked only for a single solution without the trace; left over otherwise.
  terminal.Line(std::to_string(decimals));
  SolveCommand(console, state);
  EXPECT_EQ(printer.Jobs.size(), 1u);
  std::string sheet;
  const std::string job = printer.Jobs.empty() ? std::string() : PrintableText(printer.Jobs[0]);
  for (std::size_t i = 0; i < job.size(); ++i) {
    if (job[i] == '\a' || (job[i] == '\r' && i + 1 < job.size() && job[i + 1] == '\n')) continue;
    sheet += job[i];
  }
  return sheet;
}

std::string PrintedSheet(const std::vector<std::vector<long double>>& rows, bool trace,
                         int decimals) {
  return PrintedSheet(SystemOf(rows), static_cast<int>(rows.size()), trace, decimals);
}

// The line that names a titled system's report, before it.
std::string Named(const std::string& title) { return "Aufgabe: " + title + "\n"; }

class SolveTextTest : public ::testing::Test {
 protected:
  testing::TempDir directory;
};

// The walk-through's system, a solution set, an unsolvable system, one the exact check corrects,
// an ill-conditioned one, one of four free variables and one with a row exchange: each report is
// the printed sheet, with and without the trace and with the decimals asked for.
TEST_F(SolveTextTest, EachReportIsThePrintedSheet) {
  struct Case {
    const char* What;
    std::string Text;
    std::vector<std::vector<long double>> Rows;
    std::string Line;  // a line the report holds
  };
  const Case cases[] = {
      {"walk-through", "2; 1; 3\n1; 3; 5\n", {{2, 1, 3}, {1, 3, 5}}, "      x =  │   1.400000 │\n"},
      {"solution set",
       "1;1;1;1\n2;2;2;2\n3;3;3;3\n",
       {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}},
       "      Die Lösungsmenge besteht aus allen Vektoren der Form: \n"},
      {"unsolvable", "1;1;1\n1;1;2\n", {{1, 1, 1}, {1, 1, 2}}, "      Das LGS ist unlösbar.\n"},
      {"exact check",
       "1;1;2\n1;1,000000001;2,000000001\n",
       {{1, 1, 2}, {1, 1.000000001L, 2.000000001L}},
       "      Hinweis: 12 Stellen genügen nicht, das Ergebnis ist exakt berechnet."},
      {"ill-conditioned",
       "1;1;2\n1;1,000001;2,000001\n",
       {{1, 1, 2}, {1, 1.000001L, 2.000001L}},
       "      Hinweis: Das LGS ist schlecht konditioniert, die Lösung ist unsicher."},
      {"four free",
       "1;1;1;1;1;1\n2;2;2;2;2;2\n3;3;3;3;3;3\n4;4;4;4;4;4\n5;5;5;5;5;5\n",
       {{1, 1, 1, 1, 1, 1},
        {2, 2, 2, 2, 2, 2},
        {3, 3, 3, 3, 3, 3},
        {4, 4, 4, 4, 4, 4},
        {5, 5, 5, 5, 5, 5}},
       "Das LGS ist 4-fach unterbestimmt. "},
      {"exchange", "0;1;1\n1;0;2\n", {{0, 1, 1}, {1, 0, 2}}, "      x =  │   1.000000 │\n"},
  };
  for (const Case& c : cases) {
    for (bool trace : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (trace ? ", trace" : ""));
      WriteFile("a.txt", "Titel: " + std::string(c.What) + "\n" + c.Text);
      const Outcome out = Solve({"a.txt"}, 6, trace);
      EXPECT_EQ(out.Status, 0) << out.Err;
      EXPECT_EQ(out.Err, "");
      EXPECT_EQ(out.Out, Named(c.What) + PrintedSheet(c.Rows, trace, 6));
      EXPECT_NE(out.Out.find(c.Line), std::string::npos) << out.Out;
      EXPECT_EQ(out.Out.find('\r'), std::string::npos);
    }
  }
  WriteFile("a.txt", "Titel: x\n2; 1; 3\n1; 3; 5\n");
  for (int decimals : {0, 2, 18}) {
    SCOPED_TRACE(decimals);
    EXPECT_EQ(Solve({"a.txt"}, decimals).Out,
              Named("x") + PrintedSheet({{2, 1, 3}, {1, 3, 5}}, false, decimals));
  }
  EXPECT_NE(Solve({"a.txt"}, 2).Out.find("      x =  │   1.40 │\n"), std::string::npos);
}

TEST_F(SolveTextTest, ReportsFollowInTheOrderOfTheSystems) {
  WriteFile("a.txt", "Titel: eins\n2;1;3\n1;3;5\n\nTitel: zwei\n1;1;1\n1;1;2\n");
  WriteFile("b.txt", "Titel: drei\n1;0;7\n0;1;8\n");
  const Outcome out = Solve({"a.txt", "b.txt"});
  EXPECT_EQ(out.Status, 0);
  EXPECT_EQ(out.Out, Named("eins") + PrintedSheet({{2, 1, 3}, {1, 3, 5}}, false, 6) +
                         Named("zwei") + PrintedSheet({{1, 1, 1}, {1, 1, 2}}, false, 6) +
                         Named("drei") + PrintedSheet({{1, 0, 7}, {0, 1, 8}}, false, 6));
}

// A result beyond six bytes gets no report, as no sheet is printed for it, and is named; the
// systems after it are solved.
TEST_F(SolveTextTest, AnOverflowIsNamedAndTheOthersSolved) {
  WriteFile("a.txt", "Titel: zu groß\n1;0;0\n0;1E-30;1E30\n\nTitel: gut\n2;1;3\n1;3;5\n");
  const Outcome out = Solve({"a.txt"});
  EXPECT_EQ(out.Status, 1);
  EXPECT_EQ(out.Out, Named("gut") + PrintedSheet({{2, 1, 3}, {1, 3, 5}}, false, 6));
  EXPECT_EQ(out.Err,
            "a.txt:1: Zahlenbereich überschritten ! (the result is beyond the range of the "
            "six-byte reals)\n");
}

// A system with an error is named and not solved; every other system of every text is, and the
// status says that not all were.
TEST_F(SolveTextTest, ASystemWithAnErrorIsNamedAndTheOthersSolved) {
  WriteFile("a.txt", "Titel: schlecht\n2;1;3\n1;3\n\nTitel: gut\n2;1;3\n1;3;5\n");
  WriteFile("b.txt", "Titel: auch gut\n1;1;1\n1;1;2\n");
  const Outcome out = Solve({"a.txt", "b.txt"});
  EXPECT_EQ(out.Status, 1);
  EXPECT_EQ(out.Out, Named("gut") + PrintedSheet({{2, 1, 3}, {1, 3, 5}}, false, 6) +
                         Named("auch gut") + PrintedSheet({{1, 1, 1}, {1, 1, 2}}, false, 6));
  EXPECT_EQ(out.Err, "a.txt:3: 2 Werte statt 3 (2 values instead of 3)\n");
  EXPECT_EQ(directory.Listing(), "a.txt b.txt") << "no task file is made";
  // A text that cannot be read is named; the others are solved all the same.
  const Outcome missing = Solve({"missing.txt", "b.txt"});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Out, Named("auch gut") + PrintedSheet({{1, 1, 1}, {1, 1, 2}}, false, 6));
}

// Two systems whose six-byte solve goes beyond the range, in the elimination (a) and in the back
// substitution (b), while their exact solution lies well within it: each is solved, with the
// exact result and its note, on the sheet F8 prints, and the status is 0.
TEST_F(SolveTextTest, AnOverflowWhoseExactResultLiesWithinTheRangeIsReported) {
  WriteFile("a.txt",
            "Titel: a\n"
            "8.09915034E36; -2.330459049E37; 24.6\n"
            "1.34373773E38; -9.4E37; 3.42\n"
            "\n"
            "Titel: b\n"
            "2.733544359E17; 8.833761173E15; 3.9472838021E-7\n"
            "3.8E-14; 0.000098603; -1,0859E19\n");
  // The values as the text reader reads them: with a point or a comma.
  auto typed = [](const std::vector<std::vector<std::string>>& rows) {
    Matrix m{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t j = 0; j < rows[i].size(); ++j) {
        std::string text = rows[i][j];
        std::replace(text.begin(), text.end(), ',', '.');
        EXPECT_TRUE(StoreReal(ParseReal(text).Value, m[i + 1][j + 1])) << text;
      }
    }
    return m;
  };
  const Matrix a =
      typed({{"8.09915034E36", "-2.330459049E37", "24.6"}, {"1.34373773E38", "-9.4E37", "3.42"}});
  const Matrix b = typed({{"2.733544359E17", "8.833761173E15", "3.9472838021E-7"},
                          {"3.8E-14", "0.000098603", "-1,0859E19"}});
  const std::string note =
      "      Hinweis: 12 Stellen genügen nicht, das Ergebnis ist exakt berechnet.\n";
  for (bool trace : {false, true}) {
    SCOPED_TRACE(trace ? "trace" : "no trace");
    const Outcome out = Solve({"a.txt"}, 6, trace);
    EXPECT_EQ(out.Status, 0);
    EXPECT_EQ(out.Err, "");
    EXPECT_EQ(out.Out, Named("a") + PrintedSheet(a, 2, trace, 6) + Named("b") +
                           PrintedSheet(b, 2, trace, 6));
    const std::string bottom = "           └            ┘\n" + note;
    for (const std::string& column :
         {"           │  -0.000000 │\n      x =  │  -0.000000 │\n" + bottom,
          "           │3558928248791225070000.000000 │\n"
          "      x =  │-110128495077541498000000.000000 │\n" +
              bottom}) {
      EXPECT_NE(out.Out.find(column), std::string::npos) << column << "\nin\n" << out.Out;
    }
    EXPECT_EQ(out.Out.find("schlecht konditioniert"), std::string::npos);
  }
}

}  // namespace
}  // namespace merko
