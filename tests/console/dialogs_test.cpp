/*
 * Runs the status-line dialogs against a scripted terminal. Tests queue their keys first, because
 * a dialog runs to its end inside the call, and then check the answer together with the terminal's
 * record of bells, tones, waits and leftover keys. Screen row 25 is blank again once a dialog
 * returns, so its text is captured by hooks that run while the dialog is still open.
 */
#include "console/dialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scripted_terminal.h"
#include "support/table.h"

namespace merko {
namespace {

using testing::RowAttributes;
using testing::RowText;
using testing::RowTrace;
using testing::ScriptedTerminal;
using testing::TestCase;

class DialogTest : public ::testing::Test {
 protected:
  ScriptedTerminal term;
  // Has to stay declared after term: members are constructed in declaration order, and the console
  // is built on the terminal.
  Console console{term};

  // The state every dialog leaves: work window 2..79 x 4..23, cursor at its top-left, attribute 7,
  // status line columns 1 to 79 blank in attribute 120.
  void ExpectDialogClosed() {
    const ScreenModel& m = console.Model();
    EXPECT_EQ(m.WindowLeft(), 2);
    EXPECT_EQ(m.WindowTop(), 4);
    EXPECT_EQ(m.WindowRight(), 79);
    EXPECT_EQ(m.WindowBottom(), 23);
    EXPECT_EQ(m.AbsoluteCursorColumn(), 2);
    EXPECT_EQ(m.AbsoluteCursorRow(), 4);
    EXPECT_EQ(console.Attribute(), 7);
    EXPECT_EQ(RowText(m, 25, 1, 79), std::string(79, ' '));
    EXPECT_EQ(RowAttributes(m, 25, 1, 79), std::vector<std::uint8_t>(79, 120));
  }
};

TEST_F(DialogTest, MessageIsCentredForOneAndAHalfSecondsAfterTwoBells) {
  std::string during;
  std::vector<std::uint8_t> attributes;
  // Starts at -1, so a hook that never ran cannot pass for a bell count.
  long long bellsBefore = -1;
  term.OnWait = [&](const ScreenModel& m, int) {
    during = RowText(m, 25, 1, 80);
    attributes = RowAttributes(m, 25, 1, 79);
    bellsBefore = static_cast<long long>(term.Bells().size());
  };
  ShowMessage(console, "Bitte zuerst eine Matrix eingeben !");
  EXPECT_EQ(term.Waits(), std::vector<int>{1500});
  EXPECT_EQ(bellsBefore, 2);
  EXPECT_EQ(during.substr(22, 35), "Bitte zuerst eine Matrix eingeben !");
  EXPECT_EQ(during.substr(0, 22), std::string(22, ' '));
  EXPECT_EQ(attributes, std::vector<std::uint8_t>(79, 120));
  ExpectDialogClosed();
}

TEST_F(DialogTest, CentringRuleTable) {
  struct Case {
    std::string Text;
    int FirstColumn;
  };
  // The columns follow (80 - length) / 2 + 1 in integer division: 9 characters start at 36, 28 at
  // 27, 72 at 5. The 0 of the empty text is not compared.
  for (const Case& c : {Case{"Fehler ! ", 36}, Case{"Einzelschritt-Modus ? (j/n) ", 27},
                        Case{std::string(72, 'x'), 5}, Case{"", 0}}) {
    const RowTrace row(c.Text);
    std::string during;
    term.OnWait = [&](const ScreenModel& m, int) { during = RowText(m, 25, 1, 79); };
    ShowMessage(console, c.Text);
    if (c.Text.empty()) {
      EXPECT_EQ(during, std::string(79, ' '));
    } else {
      EXPECT_EQ(during.find_first_not_of(' '), static_cast<std::size_t>(c.FirstColumn - 1));
      EXPECT_EQ(during.substr(c.FirstColumn - 1, c.Text.size()), c.Text);
    }
  }
}

TEST_F(DialogTest, MessageLeavesPendingKeysForTheNextInput) {
  term.Type("x");
  ShowMessage(console, "Fehler ! ");
  EXPECT_EQ(term.KeysLeft(), 1u);
}

TEST_F(DialogTest, AskYesNoTakesOnlyJAndNInEitherCase) {
  // In the third row Return, ESC, a digit and F1 are passed over before the J counts; in the last,
  // y is no yes.
  const TestCase<std::vector<Key>, bool> cases[] = {
      {{{'j'}}, true},
      {{{'N'}}, false},
      {{{13, 28}, {27, 1}, {'1'}, {0, 59}, {'J'}}, true},
      {{{'y'}, {'n'}}, false},
  };
  for (const auto& c : cases) {
    const RowTrace row(c.Input);
    for (const Key& key : c.Input) term.Key(key.Code, key.Scan);
    // Starts as the opposite of the expected answer, so a dialog that leaves it unset fails.
    bool answer = !c.Output;
    AskYesNo(console, "Programm wirklich beenden ? (j/n) ", answer);
    EXPECT_EQ(answer, c.Output);
    EXPECT_EQ(term.KeysLeft(), 0u);
    ExpectDialogClosed();
  }
}

TEST_F(DialogTest, AskYesNoPromptWaitsBehindTheCentredText) {
  // Runs before the n is delivered. The 28 characters fill columns 27 to 54, which leaves the
  // cursor at 55.
  term.Then([&] {
    EXPECT_EQ(RowText(console.Model(), 25, 27, 54), "Einzelschritt-Modus ? (j/n) ");
    EXPECT_EQ(console.Model().AbsoluteCursorColumn(), 55);
  });
  term.Type("n");
  bool answer = true;
  AskYesNo(console, "Einzelschritt-Modus ? (j/n) ", answer);
  EXPECT_FALSE(answer);
}

TEST_F(DialogTest, AskIntegerRefusesWithOneBellUntilInBounds) {
  // Four lines are refused, with one bell each: empty, not a number, above 9, below 0.
  term.Line("").Line("x").Line("10").Line("-1").Line("7");
  std::int16_t value = -5;
  AskInteger(console, "Wie viele ? ", value, 0, 9);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(term.Bells().size(), 4u);
  ExpectDialogClosed();
}

TEST_F(DialogTest, AskIntegerRefusesValuesBeyondSixteenBits) {
  // Cut to 16 bits, 65543 would become 7 and $7FFFFFFF would become -1, both within the bounds, so
  // the range must be checked before narrowing. $12 is hexadecimal for 18.
  term.Line("65543").Line("$7FFFFFFF").Line("$12");
  std::int16_t value = 0;
  AskInteger(console, "Nummer ? ", value, -1, 32767);
  EXPECT_EQ(value, 18);
  EXPECT_EQ(term.Bells().size(), 2u);
}

TEST_F(DialogTest, AskIntegerEchoesInStatusColours) {
  // Placed between the digits and Return, so the echo is examined while the line is still being
  // edited.
  term.Type("12").Then([&] {
    const ScreenModel& m = console.Model();
    std::string row = RowText(m, 25, 1, 79);
    std::size_t at = row.find("12");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(m.At(static_cast<int>(at) + 1, 25).Attribute, 120);
  });
  term.Return();
  std::int16_t value = 0;
  AskInteger(console, "Nummer ? ", value, 0, 99);
  EXPECT_EQ(value, 12);
}

TEST_F(DialogTest, BeepSoundsFourHundredHertzForItsDuration) {
  Beep(console, 300);
  ASSERT_EQ(term.Tones().size(), 1u);
  EXPECT_EQ(term.Tones()[0].Hz, 400);
  EXPECT_EQ(term.Waits(), std::vector<int>{300});
}

}  // namespace
}  // namespace merko
