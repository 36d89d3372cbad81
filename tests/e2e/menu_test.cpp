// The command menu driven through a real terminal: the keys a terminal sends, the end question,
// the refusal to solve without a system, and the keys the menu passes over.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "support/pty_session.h"

namespace merko::testing {
namespace {

// One thing typed: a key without a character, or UTF-8 text.
using Input = std::variant<PtyKey, const char*>;

void Send(PtySession& session, const Input& input) {
  if (const auto* key = std::get_if<PtyKey>(&input)) {
    session.Press(*key);
  } else {
    session.Type(std::get<const char*>(input));
  }
}

// The status line shows `text` by the centring rule: right-aligned in a field of
// (length div 2) + 40 from column 1, blanks behind it up to column 79, all in attribute 120.
void ExpectStatusText(const PtySession& session, std::string_view text) {
  SCOPED_TRACE("the screen:\n" + session.ScreenText());
  int end = 40 + static_cast<int>(text.size()) / 2;
  int start = end - static_cast<int>(text.size()) + 1;
  EXPECT_EQ(session.RowText(25, 1, 79), Blanks(start - 1) + std::string(text) + Blanks(79 - end));
  for (int column = 1; column <= 79; ++column) {
    EXPECT_EQ(session.AttributeAt(column, 25), 120) << "column " << column;
  }
}

// --- The end question ---

struct EndCase {
  const char* Name;
  std::vector<Input> Ask;  // the keys that bring up the question
  const char* Answer;
};

class EndQuestion : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndQuestion, YesEndsWithStatusZeroAndRestoredTerminal) {
  const EndCase& c = GetParam();
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  for (const Input& input : c.Ask) {
    ASSERT_TRUE(session.Settle());  // keeps Esc apart from what follows it
    Send(session, input);
  }
  ASSERT_TRUE(session.WaitForText(25, kEndQuestion)) << session.ScreenText();
  ASSERT_TRUE(session.Settle());
  ExpectStatusText(session, kEndQuestion);
  // The cursor waits behind the question's closing blank.
  EXPECT_EQ(session.CursorRow(), 25);
  EXPECT_EQ(session.CursorColumn(), 58);

  session.Type(c.Answer);
  ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
  EXPECT_EQ(session.ExitCode(), 0);
  ExpectTerminalRestored(session);
  EXPECT_EQ(session.OutputAfterAltScreen().find("Runtime error"), std::string::npos);
  EXPECT_EQ(session.Files(), std::vector<std::string>{"MERKO.DAT"});
}

INSTANTIATE_TEST_SUITE_P(
    E2e, EndQuestion,
    ::testing::Values(EndCase{"EscapeJ", {PtyKey::Escape}, "J"},
                      EndCase{"EscapeLowerJ", {PtyKey::Escape}, "j"},
                      EndCase{"LetterE", {"E"}, "J"}, EndCase{"LowerE", {"e"}, "j"},
                      // F10 is taken as the first code of an extended key; Esc still ends.
                      EndCase{"F10ThenEscape", {PtyKey::F10, PtyKey::Escape}, "j"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(EndQuestion, NoGoesOnWithTheScreenAsItWas) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_TRUE(session.Settle());
  std::string before = session.ScreenText();

  session.Press(PtyKey::Escape);
  ASSERT_TRUE(session.WaitForText(25, kEndQuestion));
  // Only J and N answer; the other keys leave the question standing.
  for (const Input& input :
       std::vector<Input>{PtyKey::Escape, PtyKey::Return, "5", "x", PtyKey::F1, PtyKey::F8}) {
    ASSERT_TRUE(session.Settle());
    Send(session, input);
  }
  ASSERT_TRUE(session.Settle());
  ExpectStatusText(session, kEndQuestion);
  EXPECT_FALSE(session.Exited());

  session.Type("n");
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
  EXPECT_FALSE(session.Exited());
  EXPECT_EQ(session.ScreenText(), before);
  ExpectStartupScreen(session);

  // And the program still ends as it should.
  session.Type("E");
  ASSERT_TRUE(session.WaitForText(25, kEndQuestion));
  session.Type("J");
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
  ExpectTerminalRestored(session);
}

// --- Solving without a system ---

struct RefusalCase {
  const char* Name;
  std::vector<Input> Passed;  // keys the menu passes over first
  Input Solve;
};

class SolveWithoutSystem : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SolveWithoutSystem, IsRefusedWithMessageThenKeyLine) {
  const RefusalCase& c = GetParam();
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_TRUE(session.Settle());
  std::string before = session.ScreenText();
  for (const Input& input : c.Passed) {
    Send(session, input);
    ASSERT_TRUE(session.Settle());
    EXPECT_EQ(session.ScreenText(), before) << "a passed-over key did something";
  }
  EXPECT_EQ(BellCount(session), 0);

  ASSERT_TRUE(session.Settle());
  Send(session, c.Solve);
  ASSERT_TRUE(session.WaitForText(25, kNoMatrix)) << session.ScreenText();
  auto shown = std::chrono::steady_clock::now();
  ExpectStatusText(session, kNoMatrix);
  EXPECT_EQ(session.RowText(25, 23, 57), kNoMatrix);
  EXPECT_EQ(BellCount(session), 2);

  // The message stands for a while (1.5 s), then the menu draws its key line again.
  ASSERT_TRUE(WaitForKeyLine(session));
  auto stood = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - shown)
                   .count();
  EXPECT_GE(stood, 1000) << "the message vanished at once";
  ASSERT_TRUE(session.Settle());
  ExpectStartupScreen(session);
  // Without a system the single-step question is never asked.
  EXPECT_EQ(session.RawOutput().find("Einzelschritt"), std::string::npos);
  EXPECT_FALSE(session.Exited());
}

INSTANTIATE_TEST_SUITE_P(
    E2e, SolveWithoutSystem,
    ::testing::Values(
        RefusalCase{"F8", {}, PtyKey::F8}, RefusalCase{"LetterR", {}, "R"},
        RefusalCase{"LowerR", {}, "r"},
        // After the first code of an extended key (F10, an arrow) only Esc and the second codes
        // count: F8, or B (66) which is F8's second code; letters are passed over.
        RefusalCase{"F10ThenF8", {PtyKey::F10}, PtyKey::F8},
        RefusalCase{"F10ThenB", {PtyKey::F10}, "B"},
        RefusalCase{"F10LettersThenF8", {PtyKey::F10, "h", "r", "e"}, PtyKey::F8},
        RefusalCase{"ArrowThenF8", {PtyKey::Up}, PtyKey::F8}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Keys the menu passes over ---

// The bytes whose way to the menu the real terminal decides: what the line discipline could take
// for itself, what the key decoder must piece together or refuse. Which codes the menu passes
// over is the menu's own test; each key here gets a session of its own, so they run side by side.
struct IgnoredCase {
  const char* Name;
  Input Key;
};

class MenuIgnoredKeys : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(MenuIgnoredKeys, LeaveKeyLineAndScreenAlone) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_TRUE(session.Settle());
  const std::string before = session.ScreenText();

  Send(session, GetParam().Key);
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(session.ScreenText(), before);
  EXPECT_EQ(BellCount(session), 0) << "an ignored key sounded";
  ASSERT_FALSE(session.Exited());
  ExpectStartupScreen(session);

  // The menu still waits for a first key: r is taken at once.
  session.Type("r");
  ASSERT_TRUE(session.WaitForText(25, kNoMatrix)) << session.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(
    E2e, MenuIgnoredKeys,
    ::testing::Values(
        // Return, which the line discipline could turn into a line feed, and Backspace, which
        // the terminal sends as DEL.
        IgnoredCase{"Return", PtyKey::Return}, IgnoredCase{"Backspace", PtyKey::Backspace},
        // Ctrl-S and Ctrl-Q must reach the program (the line editor uses Ctrl-S) rather than stop
        // the terminal's output: a stopped output would keep the refusal from showing.
        IgnoredCase{"CtrlS", "\x13"}, IgnoredCase{"CtrlQ", "\x11"},
        // The terminal's quit character: a key like any other, not a signal that ends the
        // program.
        IgnoredCase{"CtrlBackslash", "\x1c"},
        // A letter of the code page beyond ASCII, and one that the code page lacks.
        IgnoredCase{"Umlaut", "ä"}, IgnoredCase{"Euro", "€"},
        // Bytes that are no UTF-8: a Latin-1 terminal's ä, a lone continuation byte, a sequence
        // cut short by a Backspace.
        IgnoredCase{"Latin1Umlaut", "\xE4"}, IgnoredCase{"ContinuationByte", "\x80"},
        IgnoredCase{"CutSequence", "\xC3\x7F"},
        // Key sequences that xterm's terminal type does not name; their last letters are command
        // letters, and the rest of their bytes would be typed.
        IgnoredCase{"KeypadFiveAsCsi", "\x1b[E"}, IgnoredCase{"Ss3WithALetter", "\x1bOZ"},
        IgnoredCase{"PuttyHome", "\x1b[1~"}, IgnoredCase{"LinuxConsoleF1", "\x1b[[A"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Alt with a key comes from the terminal as ESC and the key at once. On the PC it is a key
// without a character code, so the menu takes it like F10: it waits for a second code, and Alt-J
// neither asks for nor confirms the end.
TEST(MenuAltKeys, AreKeysWithoutACharacterCode) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_TRUE(session.Settle());
  const std::string before = session.ScreenText();
  session.SendBytes("\x1bj");
  ASSERT_TRUE(session.Settle());
  ASSERT_FALSE(session.Exited());
  EXPECT_EQ(session.ScreenText(), before);
  session.SendBytes("\x1bx");
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(session.ScreenText(), before);
  // Still waiting for a second code: 'r' is passed over, F8 is taken.
  session.Type("r");
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(session.ScreenText(), before);
  session.Press(PtyKey::F8);
  EXPECT_TRUE(session.WaitForText(25, kNoMatrix)) << session.ScreenText();
}

}  // namespace
}  // namespace merko::testing
