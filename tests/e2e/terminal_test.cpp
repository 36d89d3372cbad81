// The program on the terminals it meets: types it cannot work on are refused before the screen
// is taken, old types get their padding dealt with, and a window one row short is asked to grow
// or shows a note that says how to leave.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "support/pty_session.h"

namespace merko::testing {
namespace {

struct RefusedTerminal {
  const char* Name;
  const char* Term;
  const char* ErrorOutput;
};

void PrintTo(const RefusedTerminal& c, std::ostream* out) { *out << c.Name; }

class RefusedTerminalType : public ::testing::TestWithParam<RefusedTerminal> {};

TEST_P(RefusedTerminalType, NamesWhatItLacksBeforeTakingTheScreen) {
  const RefusedTerminal& c = GetParam();
  PtySession session(PtyOptions()
                         .WithEnvironment("TERM", c.Term)
                         .WithPipes(/*input=*/false, /*output=*/false, /*errorOutput=*/true));
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();

  EXPECT_EQ(session.ExitCode(), 2);
  EXPECT_EQ(session.PipedErrorOutput(), c.ErrorOutput);
  EXPECT_EQ(session.RawOutput(), "") << "the terminal was written to";
  EXPECT_EQ(session.Files(), std::vector<std::string>{}) << "a task file was created";
}

INSTANTIATE_TEST_SUITE_P(
    E2e, RefusedTerminalType,
    ::testing::Values(
        RefusedTerminal{"Dumb", "dumb",
                        "merko: Terminal \"dumb\" kann den Cursor nicht setzen (has no cursor "
                        "addressing)\n"},
        RefusedTerminal{"Unknown", "merko-no-such-terminal",
                        "merko: Terminal \"merko-no-such-terminal\" ist unbekannt (not in the "
                        "terminal database)\n"},
        RefusedTerminal{"UnknownWithControlBytes", "x\x1b[2J",
                        "merko: Terminal \"x?[2J\" ist unbekannt (not in the terminal "
                        "database)\n"},
        RefusedTerminal{"Unset", "", "merko: TERM ist nicht gesetzt (TERM is not set)\n"},
        // Cursor addressing, but neither colours nor reverse video.
        RefusedTerminal{"NoColours", "vt52",
                        "merko: Terminal \"vt52\" hat zu wenig Farben für die Statuszeile (too "
                        "few colours to tell the status line from the work area)\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The terminals whose descriptions carry padding ("$<5>" after a cursor move): the program works
// on them, with the status line in reverse video, and no padding mark reaches the screen.
class PaddedTerminalType : public ::testing::TestWithParam<const char*> {};

TEST_P(PaddedTerminalType, ShowsTheMenuWithoutPaddingMarks) {
  PtySession session(PtyOptions().WithEnvironment("TERM", GetParam()));
  ASSERT_TRUE(StartToMenu(session));
  session.Press(PtyKey::F1);
  ASSERT_TRUE(session.WaitForText(4, " MERKO - Algorithmus", 2)) << session.ScreenText();
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());

  EXPECT_EQ(session.RawOutput().find("$<"), std::string::npos);
  EXPECT_EQ(session.ScreenText().find("$<"), std::string::npos) << session.ScreenText();
  EXPECT_EQ(session.RowText(1, 1, 80), "╔" + Repeat("═", 78) + "╗");
  EXPECT_TRUE(session.CellAt(1, 25).Reverse) << "the status line does not stand out";
  EXPECT_FALSE(session.CellAt(1, 12).Reverse) << "the work area stands out";

  ASSERT_NO_FATAL_FAILURE(EndProgram(session));
  EXPECT_EQ(session.RawOutput().find("$<"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(E2e, PaddedTerminalType, ::testing::Values("vt100", "vt102"),
                         [](const auto& info) { return std::string(info.param); });

// True when the bytes hold a select-graphic-rendition sequence that sets a colour: 30 to 49 or 90
// to 107 among its parameters (38 and 48 with their palette index included).
bool SetsAColour(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string_view::npos || bytes[end] != 'm') continue;
    std::string_view parameters = bytes.substr(at + 2, end - at - 2);
    while (!parameters.empty()) {
      const std::size_t semicolon = parameters.find(';');
      const std::string number(parameters.substr(0, semicolon));
      const int value = number.empty() ? 0 : std::stoi(number);
      if ((value >= 30 && value <= 49) || (value >= 90 && value <= 107)) return true;
      if (semicolon == std::string_view::npos) break;
      parameters.remove_prefix(semicolon + 1);
    }
  }
  return false;
}

// NO_COLOR set and not empty: the frame is drawn as on a terminal without colours, the status
// line and the title bar in reverse video; empty, it asks for nothing.
TEST(NoColour, FrameUsesNoColourCodesAndReverseVideoForTheStatusLine) {
  struct Case {
    const char* Value;
    bool Colours;
  };
  for (Case c : {Case{"1", false}, Case{"", true}}) {
    SCOPED_TRACE(std::string("NO_COLOR=\"") + c.Value + "\"");
    PtySession session(PtyOptions().WithEnvironment("NO_COLOR", c.Value));
    ASSERT_TRUE(StartToMenu(session));
    ASSERT_TRUE(session.Settle());
    EXPECT_EQ(SetsAColour(session.RawOutput()), c.Colours);
    EXPECT_EQ(session.CellAt(1, 25).Reverse, !c.Colours) << "the status line";
    EXPECT_EQ(session.CellAt(5, 2).Reverse, !c.Colours) << "the title bar";
    EXPECT_FALSE(session.CellAt(1, 12).Reverse) << "the work area stands out";
    EXPECT_EQ(session.RowText(1, 1, 80), "╔" + Repeat("═", 78) + "╗");
    if (c.Colours) ExpectStartupScreen(session);
    ASSERT_NO_FATAL_FAILURE(EndProgram(session));
  }
}

constexpr std::string_view kResizeRequest = "\x1b[8;25;80t";
constexpr std::string_view kHowToLeave = "ESC beendet das Programm";

bool NoteShown(const PtySession& session) {
  for (int row = 1; row <= session.Rows(); ++row) {
    if (session.RowText(row).find(kHowToLeave) != std::string::npos) return true;
  }
  return false;
}

// Starts the program in a window one row short or smaller, and waits for the note.
::testing::AssertionResult StartToTheNote(PtySession& session) {
  if (!session.Start()) return ::testing::AssertionFailure() << "the program did not start";
  if (session.WaitFor([&] { return NoteShown(session); })) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no note; the screen:\n" << session.ScreenText();
}

// ESC, the one key the note takes, ends the program and leaves a usable terminal.
void LeaveTheNote(PtySession& session) {
  session.Press(PtyKey::Escape);
  ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
  EXPECT_EQ(session.ExitCode(), 0);
  ExpectTerminalRestored(session);
}

TEST(WindowOneRowShort, IsAskedToGrowAndShowsTheNoteWhenItDoesNot) {
  PtySession session(PtyOptions().WithWindow(80, 24));
  ASSERT_TRUE(StartToTheNote(session));
  EXPECT_NE(session.RawOutput().find(kResizeRequest), std::string::npos);
  EXPECT_EQ(session.RowText(1, 1, 60),
            "Bitte das Fenster auf mindestens 80 x 25 Zeichen vergrößern.");
  EXPECT_EQ(session.RowText(2, 1, 24), kHowToLeave);

  LeaveTheNote(session);
}

TEST(WindowOneRowShort, NoteWrapsOnANarrowWindowAndOtherKeysDoNothing) {
  PtySession session(PtyOptions().WithWindow(40, 20));
  ASSERT_TRUE(StartToTheNote(session));
  EXPECT_NE(session.RawOutput().find(kResizeRequest), std::string::npos);
  // The note's first sentence takes two rows at 40 columns; the way out stands below them.
  EXPECT_EQ(session.RowText(3, 1, 24), kHowToLeave) << session.ScreenText();

  session.Type("j");
  session.Press(PtyKey::F1);
  session.Press(PtyKey::Return);
  ASSERT_TRUE(session.Settle());
  EXPECT_FALSE(session.Exited());
  LeaveTheNote(session);
}

TEST(WindowOneRowShort, GrowsWhenTheTerminalAnswersAndGoesOnToTheMenu) {
  PtySession session(PtyOptions().WithWindow(80, 24).WithResizeRequestsAnswered());
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(session.Rows(), 25);
  EXPECT_EQ(session.Columns(), 80);
  ExpectStartupScreen(session);
  EXPECT_EQ(session.RawOutput().find("vergr"), std::string::npos) << "the note was shown";
}

TEST(WindowOneRowShort, AWiderWindowKeepsItsWidth) {
  PtySession session(PtyOptions().WithWindow(100, 24).WithResizeRequestsAnswered());
  ASSERT_TRUE(StartToMenu(session));
  EXPECT_NE(session.RawOutput().find("\x1b[8;25;100t"), std::string::npos);
  EXPECT_EQ(session.Columns(), 100);
  EXPECT_EQ(session.Rows(), 25);
}

TEST(WindowOneRowShort, OnlyAnXtermIsAskedToGrow) {
  PtySession session(PtyOptions().WithWindow(80, 24).WithEnvironment("TERM", "linux"));
  ASSERT_TRUE(StartToTheNote(session));
  EXPECT_EQ(session.RawOutput().find("\x1b[8;"), std::string::npos);
}

}  // namespace
}  // namespace merko::testing
