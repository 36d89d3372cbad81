/*
 * Checks that one text channel sends its writes either to the console's screen or to a printer,
 * and when a print job is completed or dropped. On the screen the channel shares the console's
 * cursor and attribute; on the printer nothing reaches the screen. The switch tests build on the
 * same fixture: they put the channel in the state before the change, set a printer status byte and
 * look at where the output goes afterwards.
 */
#include "console/report_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_printer.h"
#include "support/scripted_terminal.h"

namespace merko {
namespace {

using testing::RecordingPrinter;
using testing::RowAttributes;
using testing::RowText;
using testing::ScriptedTerminal;

class ReportChannelTest : public ::testing::Test {
 protected:
  // The order matters: the console is built on the terminal, and the channel on the console and
  // the printer.
  ScriptedTerminal term;
  Console console{term};
  RecordingPrinter printer;
  ReportChannel channel{console, printer};
};

TEST_F(ReportChannelTest, OnTheScreenWritesGoThroughTheConsoleLikeScreen) {
  console.SetWindow(2, 4, 79, 23);
  console.SetAttribute(7);
  // Window column 75 is screen column 76, so four letters fit up to the edge at 79 and "ef" wraps
  // to screen row 5, followed by the "g" written through Screen().
  console.MoveCursor(75, 1);
  console.SetAttribute(15);
  WriteText(channel, "abcdef", 0);
  WriteText(console.Screen(), "g", 0);  // one cursor for both
  EXPECT_EQ(RowText(console.Model(), 4, 76, 79), "abcd");
  EXPECT_EQ(RowText(console.Model(), 5, 2, 4), "efg");
  EXPECT_EQ(RowAttributes(console.Model(), 5, 2, 3), (std::vector<std::uint8_t>{15, 15}));
  EXPECT_TRUE(printer.Writes.empty());
}

TEST_F(ReportChannelTest, OnThePrinterEachWriteIsPassedOnWhole) {
  channel.BindToPrinter();
  WriteText(channel, "ab", 4);
  WriteReal(channel, 3, 6, 2);
  WriteInteger(channel, -12, 0);
  WriteChar(channel, 179, 0);
  WriteNewLine(channel);
  EXPECT_EQ(printer.Writes, (std::vector<std::string>{"  ab", "  3.00", "-12", "\xB3", "\r\n"}));
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    EXPECT_EQ(RowText(console.Model(), row), std::string(80, ' ')) << "nothing reached row " << row;
  }
}

TEST_F(ReportChannelTest, TheJobEndsWhenTheChannelReturnsToTheScreen) {
  EXPECT_EQ(channel.FinishJob(), 0);
  channel.BindToScreen();
  EXPECT_EQ(printer.FinishCalls, 0) << "the screen has no job to end";

  channel.BindToPrinter();
  printer.FinishCode = 160;
  EXPECT_EQ(channel.FinishJob(), 160);
  EXPECT_EQ(printer.FinishCalls, 1);
  // The finish code is still 160 here, yet the channel leaves the printer.
  channel.BindToScreen();
  EXPECT_EQ(printer.FinishCalls, 2);
  EXPECT_FALSE(channel.PrinterOn());
}

TEST_F(ReportChannelTest, AJobIsThrownAwayOnlyWhileTheChannelIsOnThePrinter) {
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
  bool Ready;
};

class SwitchPrinterTest : public ReportChannelTest,
                          public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchPrinterTest, BitsSevenAndFourDecide) {
  const SwitchCase& c = GetParam();
  // The flag holds the wanted state, so a false one needs a channel that is still on the printer.
  if (!c.PrinterOn) channel.BindToPrinter();
  printer.StatusByte = c.Status;
  std::string message;
  term.OnWait = [&](const ScreenModel& m, int) { message = RowText(m, 25, 1, 79); };

  SwitchPrinter(console, c.PrinterOn, channel);

  EXPECT_EQ(printer.StatusCalls, c.PrinterOn ? 1 : 0) << "the printer is asked only when on";
  EXPECT_EQ(channel.PrinterOn(), c.Ready);
  EXPECT_EQ(channel.OutputKind(), c.Ready ? OutputKind::Printer : OutputKind::Screen);
  const bool refused = c.PrinterOn && !c.Ready;
  // A refusal rings twice and waits once for 1500; the message is caught during that wait.
  EXPECT_EQ(term.Waits(), refused ? std::vector<int>{1500} : std::vector<int>{});
  EXPECT_EQ(term.Bells().size(), refused ? 2u : 0u);
  // Offset 28 is screen column 29, which centres the 23 characters in 79 columns.
  if (refused) {
    EXPECT_EQ(message.substr(28, 23), "Drucker nicht bereit ! ");
  }
}

// Ready needs both 128 and 16, together 144. Further bits do not matter, so 176 and 255 pass,
// while 128 + 8 + 1 = 137 fails for want of 16.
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

}  // namespace
}  // namespace merko
