/*
 * Plays scripted keys into a Console and checks what its line and key reads return, what they echo
 * on the screen model and which keys they leave behind. The line tests depend on state kept
 * between reads: the last line can be recalled, and a pending I/O error stops a read. Keys without
 * a character code arrive as a 0 and then a scan code, and waits with a time bound are measured on
 * the terminal's own clock.
 */
#include <gtest/gtest.h>

#include <optional>

#include "console/console.h"
#include "console/io_error.h"
#include "support/scripted_terminal.h"

namespace merko {
namespace {

using testing::RowText;
using testing::ScriptedTerminal;

struct LineCase {
  const char* Name;
  std::function<void(ScriptedTerminal&)> Keys;
  std::string Want;
  std::string WantEcho;  // row 1, columns 1..10
};

class ReadLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineTest, EditsLikeTheLineEditor) {
  ScriptedTerminal term;
  Console console(term);
  console.SetWindow(1, 1, 10, 3);
  term.Line("abc").Then([] {});
  GetParam().Keys(term);
  std::string first = console.ReadLine();
  EXPECT_EQ(first, "abc");
  // Return has moved the cursor to row 2, so without this the second echo would land there and row
  // 1 would still show "abc".
  console.MoveCursor(1, 1);
  console.ClearToEol();
  EXPECT_EQ(console.ReadLine(), GetParam().Want);
  EXPECT_EQ(RowText(console.Model(), 1, 1, 10), GetParam().WantEcho);
}

// The line before is "abc" in all cases. Code 4 recalls one character of it and code 6 the rest
// from the current position, so "A" and then 6 gives "Abc".
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadLineTest,
    ::testing::Values(
        LineCase{"backspace", [](auto& t) { t.Type("xy").Key(8).Return(); }, "x", "x         "},
        LineCase{"ctrl_s", [](auto& t) { t.Type("xy").Key(19).Return(); }, "x", "x         "},
        LineCase{"escape_clears", [](auto& t) { t.Type("xy").Escape().Type("z").Return(); }, "z",
                 "z         "},
        LineCase{"ctrl_a_clears", [](auto& t) { t.Type("xy").Key(1).Return(); }, "", "          "},
        LineCase{"ctrl_d_one_of_previous", [](auto& t) { t.Key(4).Key(4).Return(); }, "ab",
                 "ab        "},
        LineCase{"ctrl_f_rest_of_previous", [](auto& t) { t.Type("A").Key(6).Return(); }, "Abc",
                 "Abc       "},
        LineCase{"extended_keys_ignored",
                 [](auto& t) { t.Function(1).Key(0, 72).Type("q").Return(); }, "q", "q         "},
        LineCase{"other_controls_ignored", [](auto& t) { t.Key(2).Key(9).Type("q").Return(); }, "q",
                 "q         "}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ReadLine, TakesAtMost126CharactersAndKeepsTheCapacity) {
  ScriptedTerminal term;
  Console console(term);
  term.Line(std::string(200, '7'));
  EXPECT_EQ(console.ReadLine(255), std::string(126, '7'));
  // The 74 sevens beyond the limit were taken with the first line; left waiting, they would come
  // before this text.
  term.Line("123456789");
  EXPECT_EQ(console.ReadLine(4), "1234");
}

TEST(ReadLine, ReturnEchoesALineEnd) {
  ScriptedTerminal term;
  Console console(term);
  console.SetWindow(1, 1, 10, 3);
  term.Line("ab");
  (void)console.ReadLine();
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST(ReadLine, TakesNothingWhileAnIoErrorIsPending) {
  ScriptedTerminal term;
  Console console(term);
  term.Line("ab");
  SetIoError(101);
  EXPECT_EQ(console.ReadLine(), "");
  // Both letters and the Return are still waiting.
  EXPECT_EQ(term.KeysLeft(), 3u);
  // Taking the code also clears it, so it cannot block reads in a later test.
  EXPECT_EQ(TakeIoResult(), 101);
}

TEST(ReadKey, ExtendedKeysGiveZeroThenTheScanCode) {
  ScriptedTerminal term;
  Console console(term);
  term.Function(8).Type("a");
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(console.ReadKey(), 66);
  EXPECT_EQ(console.ReadKey(), 'a');
}

// A wait for a key with a bound takes a key without a character code whole, also the rest of one
// whose 0 was taken already, and gets none when the time is up first.
TEST(ReadKeyWithin, TakesWholeKeysOrNoneInTime) {
  ScriptedTerminal term;
  Console console(term);
  term.Function(5).Function(8).Pause(250).Type("a");
  std::optional<Key> key = console.ReadKeyWithin(100);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->Code, 0);
  EXPECT_EQ(key->Scan, 63);
  // This takes just the 0 of the second function key; the bounded read below must still find its
  // scan code 66.
  EXPECT_EQ(console.ReadKey(), 0);
  key = console.ReadKeyWithin(100);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->Scan, 66);
  // The letter comes at 250: two waits of 100 run out at 200, and the third gets it after 50 more.
  EXPECT_FALSE(console.ReadKeyWithin(100).has_value());
  EXPECT_FALSE(console.ReadKeyWithin(100).has_value());
  EXPECT_EQ(term.Now(), 200);
  key = console.ReadKeyWithin(100);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->Code, 'a');
  EXPECT_EQ(term.Now(), 250);
  EXPECT_FALSE(console.ReadKeyWithin(100).has_value()) << "a script that has run out";
}

}  // namespace
}  // namespace merko
