/*
 * Checks where report output goes and how the printer is switched on, paused and finished. A
 * ReportChannel sits between a console on a scripted terminal and a fake printer that records its
 * calls, so a test binds the channel to one side, writes, and confirms that the other side saw
 * nothing. SwitchPrinter and PauseForReturn are driven the same way, with the keys queued before
 * the call. Window coordinates start at 1, so in the work window column 1 is screen column 2 and
 * row 1 is screen row 4.
 */
#include "console/output_channel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/io_error.h"
#include "support/scripted_terminal.h"

namespace merko {
namespace {

using testing::RowAttributes;
using testing::RowText;
using testing::ScriptedTerminal;

class FakePrinter final : public Printer {
 public:
  std::uint8_t StatusByte = kPrinterReady;
  // Any value but 0 is returned by Write as its error code, and the text is then not recorded.
  int FailWith = 0;
  int StatusCalls = 0;
  int FinishCalls = 0;
  int FinishCode = 0;
  int DropCalls = 0;
  // One entry per call, which shows whether a text came in one piece.
  std::vector<std::string> Writes;

  std::uint8_t Status() override {
    ++StatusCalls;
    return StatusByte;
  }
  int Write(std::string_view text) override {
    if (FailWith != 0) return FailWith;
    Writes.emplace_back(text);
    return 0;
  }
  int Finish() override {
    ++FinishCalls;
    return FinishCode;
  }
  void Drop() override { ++DropCalls; }
};

class OutputChannelTest : public ::testing::Test {
 protected:
  ScriptedTerminal term;
  Console console{term};
  FakePrinter printer;
  // Declared last because it is built from the console and the printer above.
  ReportChannel channel{console, printer};

  void WorkWindow() {
    console.SetWindow(2, 4, 79, 23);
    console.SetAttribute(7);
  }
};

TEST_F(OutputChannelTest, OnTheScreenWritesGoThroughTheConsoleLikeScreen) {
  WorkWindow();
  // Window column 75 is screen column 76, so four characters fit before the edge at 79 and "ef"
  // wraps to the next row, where the g follows.
  console.MoveCursor(75, 1);
  console.SetAttribute(15);
  WriteText(channel, "abcdef", 0);
  WriteText(console.Screen(), "g", 0);  // one cursor for both
  EXPECT_EQ(RowText(console.Model(), 4, 76, 79), "abcd");
  EXPECT_EQ(RowText(console.Model(), 5, 2, 4), "efg");
  EXPECT_EQ(RowAttributes(console.Model(), 5, 2, 3), (std::vector<std::uint8_t>{15, 15}));
  EXPECT_TRUE(printer.Writes.empty());
}

TEST_F(OutputChannelTest, OnThePrinterEachWriteIsPassedOnWhole) {
  channel.BindToPrinter();
  WriteText(channel, "ab", 4);
  WriteReal(channel, 3, 6, 2);
  WriteInteger(channel, -12, 0);
  WriteChar(channel, 179, 0);
  WriteNewLine(channel);
  // Width 4 pads "ab" on the left and width 0 adds nothing. Character 179 goes out as the single
  // byte B3, not as UTF-8.
  EXPECT_EQ(printer.Writes, (std::vector<std::string>{"  ab", "  3.00", "-12", "\xB3", "\r\n"}));
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    EXPECT_EQ(RowText(console.Model(), row), std::string(80, ' ')) << "nothing reached row " << row;
  }
}

TEST_F(OutputChannelTest, TheJobEndsWhenTheChannelReturnsToTheScreen) {
  EXPECT_EQ(channel.FinishJob(), 0);
  channel.BindToScreen();
  EXPECT_EQ(printer.FinishCalls, 0) << "the screen has no job to end";

  channel.BindToPrinter();
  printer.FinishCode = 160;
  EXPECT_EQ(channel.FinishJob(), 160);
  EXPECT_EQ(printer.FinishCalls, 1);
  // Returning to the screen ends the job by itself, hence a second Finish after the explicit one.
  // Its error code 160 does not keep the channel on the printer.
  channel.BindToScreen();
  EXPECT_EQ(printer.FinishCalls, 2);
  EXPECT_FALSE(channel.PrinterOn());
}

TEST_F(OutputChannelTest, AJobIsThrownAwayOnlyWhileTheChannelIsOnThePrinter) {
  channel.DropJob();
  EXPECT_EQ(printer.DropCalls, 0) << "the screen has no job to throw away";

  channel.BindToPrinter();
  WriteText(channel, "ab", 0);
  channel.DropJob();
  EXPECT_EQ(printer.DropCalls, 1);
  EXPECT_EQ(printer.FinishCalls, 0) << "a job thrown away is not completed";
  EXPECT_TRUE(channel.PrinterOn()) << "the printer stays on for the next solve";
}

struct SwitchCase {
  std::string Name;
  bool PrinterOn;  // after the menu negated it
  std::uint8_t Status;
  // Whether the channel ends up on the printer, not just what the status says: SwitchedOff has a
  // good status and still expects false.
  bool Ready;
};

class SwitchPrinterTest : public OutputChannelTest,
                          public ::testing::WithParamInterface<SwitchCase> {};

// Both bits are needed, 128 + 16 = 144. Further bits do not matter, so 255 passes, while 16 lacks
// bit 7, and 128 and 137 lack bit 4.
TEST_P(SwitchPrinterTest, BitsSevenAndFourDecide) {
  const SwitchCase& c = GetParam();
  // Switching off starts from a bound printer, so there is a binding to undo.
  if (!c.PrinterOn) channel.BindToPrinter();
  printer.StatusByte = c.Status;
  std::string message;
  term.OnWait = [&](const ScreenModel& m, int) { message = RowText(m, 25, 1, 79); };

  SwitchPrinter(console, c.PrinterOn, channel);

  EXPECT_EQ(printer.StatusCalls, c.PrinterOn ? 1 : 0) << "the printer is asked only when on";
  EXPECT_EQ(channel.PrinterOn(), c.Ready);
  EXPECT_EQ(channel.OutputKind(), c.Ready ? OutputKind::Printer : OutputKind::Screen);
  const bool refused = c.PrinterOn && !c.Ready;
  EXPECT_EQ(term.Waits(), refused ? std::vector<int>{1500} : std::vector<int>{});
  EXPECT_EQ(term.Bells().size(), refused ? 2u : 0u);
  if (refused) {
    // The 23 characters are centred: (80 - 23) / 2 gives 28 blanks before them.
    EXPECT_EQ(message.substr(28, 23), "Drucker nicht bereit ! ");
  }
}

// The lambda supplies the test name suffixes, which GoogleTest requires to be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Status, SwitchPrinterTest,
    ::testing::Values(SwitchCase{"Ready", true, 144, true},
                      SwitchCase{"ReadyOutOfPaper", true, 144 | 32, true},
                      SwitchCase{"AllBits", true, 255, true}, SwitchCase{"Busy", true, 16, false},
                      SwitchCase{"NotSelected", true, 128, false},
                      SwitchCase{"IoErrorAndTimeOut", true, 128 | 8 | 1, false},
                      SwitchCase{"NoPrinter", true, 0, false},
                      SwitchCase{"SwitchedOff", false, 144, false}),
    [](const auto& info) { return info.param.Name; });

TEST_F(OutputChannelTest, PauseOnTheScreenWaitsForReturnAndClearsThePrompt) {
  WorkWindow();
  WriteText(channel, "vorher", 0);
  // The pause consumes everything up to and including Return; the z behind it must survive.
  term.Type("a").Function(1).Key(' ').Return().Type("z");
  PauseForReturn(console, OutputKind::Screen, channel);

  EXPECT_EQ(term.KeysLeft(), 1u) << "Return ends the pause, other keys do nothing";
  const ScreenModel& m = console.Model();
  EXPECT_EQ(RowText(m, 4, 2, 79), "vorher" + std::string(72, ' '));
  // The prompt is wiped from its first column to the window's edge, and the blanks take attribute
  // 15.
  EXPECT_EQ(RowAttributes(m, 4, 51, 79), std::vector<std::uint8_t>(29, 15));
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.Attribute(), 15);
  EXPECT_TRUE(printer.Writes.empty());
}

TEST_F(OutputChannelTest, PausePromptStandsAtColumnFiftyInBlinkingBlackOnGrey) {
  WorkWindow();
  console.MoveCursor(1, 3);
  std::string prompt;
  std::vector<std::uint8_t> attributes;
  term.Then([&] {
    prompt = RowText(console.Model(), 6, 51, 76);
    attributes = RowAttributes(console.Model(), 6, 50, 77);
  });
  term.Escape();
  PauseForReturn(console, OutputKind::Screen, channel);

  EXPECT_EQ(prompt, " Weiter mit < RETURN > !! ");
  // The range reaches one column past the 26 prompt characters on each side, where attribute 7
  // shows that the colour does not spill over. 240 is 0xF0: blink bit, background 7, foreground 0.
  std::vector<std::uint8_t> expected(28, 240);
  expected.front() = 7;
  expected.back() = 7;
  EXPECT_EQ(attributes, expected);
  // ESC leaves the prompt standing and writes no line end: the text goes on behind it.
  EXPECT_EQ(RowText(console.Model(), 6, 51, 76), " Weiter mit < RETURN > !! ");
  EXPECT_EQ(console.CursorColumn(), 76);
  WriteText(channel, "x", 0);
  EXPECT_EQ(RowText(console.Model(), 6, 77, 77), "x");
  EXPECT_EQ(RowAttributes(console.Model(), 6, 77, 77), std::vector<std::uint8_t>{15});
}

TEST_F(OutputChannelTest, ReturnOnTheLastRowScrollsTheWindow) {
  WorkWindow();
  // Row 20 is the window's last, screen row 23, so the line end after Return moves the text up to
  // row 22.
  console.MoveCursor(1, 20);
  WriteText(channel, "letzte", 0);
  term.Return();
  PauseForReturn(console, OutputKind::Screen, channel);
  EXPECT_EQ(RowText(console.Model(), 22, 2, 7), "letzte");
  EXPECT_EQ(RowText(console.Model(), 22, 51, 79), std::string(29, ' '));
  EXPECT_EQ(console.CursorRow(), 20);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(OutputChannelTest, PauseOnThePrinterSendsOneLineEndAndDoesNotWait) {
  WorkWindow();
  channel.BindToPrinter();
  // Queued only to show that it is not read.
  term.Return();
  PauseForReturn(console, OutputKind::Printer, channel);
  EXPECT_EQ(term.KeysLeft(), 1u);
  EXPECT_EQ(printer.Writes, std::vector<std::string>{"\r\n"});
  EXPECT_EQ(RowText(console.Model(), 4, 2, 79), std::string(78, ' '));
}

TEST_F(OutputChannelTest, APrinterFailingDuringThePauseStopsTheProgram) {
  channel.BindToPrinter();
  printer.FailWith = 160;
  // The statement runs in a child process, so neither the exit nor the redirection touches the
  // test program. The pattern is matched against standard error, which is why standard output is
  // sent there.
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the stop report goes to standard output
        PauseForReturn(console, OutputKind::Printer, channel);
      },
      ::testing::ExitedWithCode(160), "Runtime error 160 at 0002:0011\\.");
}

}  // namespace
}  // namespace merko
