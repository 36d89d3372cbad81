/*
 * Checks a pause in a report on both outputs. On the screen it shows a prompt and waits: Return
 * clears the prompt and ends the line, while Escape leaves it standing. On the printer it sends a
 * line end and takes no key. The tests write through the same channel as the pause, so they also
 * fix the cursor position and attribute that later text meets.
 */
#include "console/report_pause.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/report_channel.h"
#include "support/recording_printer.h"
#include "support/scripted_terminal.h"

namespace merko {
namespace {

using testing::RowAttributes;
using testing::RowText;

// The pause as the trace meets it: behind the report channel, in the work window.
class ReportPauseTest : public ::testing::Test {
 protected:
  ReportPauseTest() {
    console.SetWindow(2, 4, 79, 23);
    console.SetAttribute(7);
  }

  testing::ScriptedTerminal term;
  Console console{term};
  testing::RecordingPrinter printer;
  ReportChannel channel{console, printer};
};

TEST_F(ReportPauseTest, PauseOnTheScreenWaitsForReturnAndClearsThePrompt) {
  WriteText(channel, "vorher", 0);
  term.Type("a").Function(1).Key(' ').Return().Type("z");
  PauseForReturn(console, OutputKind::Screen, channel);

  EXPECT_EQ(term.KeysLeft(), 1u) << "Return ends the pause, other keys do nothing";
  const ScreenModel& m = console.Model();
  EXPECT_EQ(RowText(m, 4, 2, 79), "vorher" + std::string(72, ' '));
  // The cleared cells run from the prompt's start at screen column 51 to the window edge at 79,
  // which makes 29.
  EXPECT_EQ(RowAttributes(m, 4, 51, 79), std::vector<std::uint8_t>(29, 15));
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.Attribute(), 15);
  EXPECT_TRUE(printer.Writes.empty());
}

TEST_F(ReportPauseTest, PausePromptStandsAtColumnFiftyInBlinkingBlackOnGrey) {
  console.MoveCursor(1, 3);
  std::string prompt;
  std::vector<std::uint8_t> attributes;
  // Runs while the pause waits for its key, when the prompt is on the screen.
  term.Then([&] {
    prompt = RowText(console.Model(), 6, 51, 76);
    attributes = RowAttributes(console.Model(), 6, 50, 77);
  });
  term.Escape();
  PauseForReturn(console, OutputKind::Screen, channel);

  EXPECT_EQ(prompt, " Weiter mit < RETURN > !! ");
  // One cell more on either side of the 26 prompt cells shows that the grey stops at its ends.
  std::vector<std::uint8_t> expected(28, 240);
  expected.front() = 7;
  expected.back() = 7;
  EXPECT_EQ(attributes, expected);
  // ESC leaves the prompt standing and writes no line end: the text goes on behind it.
  EXPECT_EQ(RowText(console.Model(), 6, 51, 76), " Weiter mit < RETURN > !! ");
  // Starting at window column 50, the 26 characters end at 75.
  EXPECT_EQ(console.CursorColumn(), 76);
  WriteText(channel, "x", 0);
  EXPECT_EQ(RowText(console.Model(), 6, 77, 77), "x");
  EXPECT_EQ(RowAttributes(console.Model(), 6, 77, 77), std::vector<std::uint8_t>{15});
}

TEST_F(ReportPauseTest, ReturnOnTheLastRowScrollsTheWindow) {
  // Row 20 is the last of the window's screen rows 4 to 23, so the line end moves the text from
  // screen row 23 to 22.
  console.MoveCursor(1, 20);
  WriteText(channel, "letzte", 0);
  term.Return();
  PauseForReturn(console, OutputKind::Screen, channel);
  EXPECT_EQ(RowText(console.Model(), 22, 2, 7), "letzte");
  EXPECT_EQ(RowText(console.Model(), 22, 51, 79), std::string(29, ' '));
  EXPECT_EQ(console.CursorRow(), 20);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(ReportPauseTest, PauseOnThePrinterSendsOneLineEndAndDoesNotWait) {
  channel.BindToPrinter();
  // Put in so that a pause that did wait would take it and change the count below.
  term.Return();
  PauseForReturn(console, OutputKind::Printer, channel);
  EXPECT_EQ(term.KeysLeft(), 1u);
  EXPECT_EQ(printer.Writes, std::vector<std::string>{"\r\n"});
  EXPECT_EQ(RowText(console.Model(), 4, 2, 79), std::string(78, ' '));
}

TEST_F(ReportPauseTest, APrinterFailingDuringThePauseStopsTheProgram) {
  channel.BindToPrinter();
  printer.FailAtWrite = 1;
  // The block runs in a child process, so neither the exit nor the redirected output touches the
  // other tests. The write that fails is the pause's line end.
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the stop report goes to standard output
        PauseForReturn(console, OutputKind::Printer, channel);
      },
      ::testing::ExitedWithCode(160), "Runtime error 160 at 0002:0011\\.");
}

}  // namespace
}  // namespace merko
