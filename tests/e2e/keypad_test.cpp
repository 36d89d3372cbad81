// The numeric keypad through a real terminal: in application keypad mode, which the program
// switches on, its keys arrive as ESC O sequences; they type what the keys show into the count,
// the number fields and the title, and its Enter ends each of them like Return.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "e2e/e2e_helpers.h"
#include "support/pty_session.h"
#include "support/row_image.h"

namespace merko::testing {
namespace {

constexpr std::string_view kTitlePrompt = " LGS speichern -> Bezeichnung: ";

// The keypad's keys in application mode as xterm, and the Linux console's kernel for these keys,
// send them.
std::string Keypad(std::string_view shown) {
  static const std::map<char, char> kFinal = {
      {'0', 'p'}, {'1', 'q'}, {'2', 'r'}, {'3', 's'}, {'4', 't'}, {'5', 'u'}, {'6', 'v'},
      {'7', 'w'}, {'8', 'x'}, {'9', 'y'}, {'.', 'n'}, {',', 'l'}, {'-', 'm'}, {'\r', 'M'}};
  std::string bytes;
  for (char c : shown) bytes += std::string("\x1bO") + kFinal.at(c);
  return bytes;
}

// xterm's description names the keypad's keys, so ncurses reads them; the Linux console's names
// none of them, so the program's own decoder does.
class KeypadOfTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(KeypadOfTerminal, TypesNumbersAndTitleAndItsEnterEndsEachField) {
  PtySession session(PtyOptions().WithEnvironment("TERM", GetParam()));
  ASSERT_TRUE(StartToMenu(session));
  // N, not F5: the Linux console spells its F5 otherwise than the test's keys.
  session.Type("n");
  ASSERT_TRUE(session.WaitForText(25, kCountPrompt)) << session.ScreenText();
  session.SendBytes(Keypad("2\r"));
  const char* const values[2][3] = {{"-1,5", "2.25", "10"}, {"0,75", "-3", "987.6"}};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) {
      ASSERT_TRUE(WaitForCursor(session, FieldColumn(j + 1), FieldRow(i + 1)));
      session.SendBytes(Keypad(std::string(values[i][j]) + "\r"));
    }
  }
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(session.RowText(9, 2, 79),
            RowImage().At(8, "1").At(10, " -1.50").At(17, "  2.25").At(24, " 10.00").Text())
      << session.ScreenText();
  EXPECT_EQ(session.RowText(10, 2, 79),
            RowImage().At(8, "2").At(10, "  0.75").At(17, " -3.00").At(24, "987.60").Text())
      << session.ScreenText();

  session.Type("s");
  ASSERT_TRUE(session.WaitForText(25, kTitlePrompt, 1)) << session.ScreenText();
  session.SendBytes(Keypad("12.5\r"));
  ASSERT_TRUE(WaitForKeyLine(session));
  const std::optional<std::string> saved = session.ReadFile("MERKO.DAT");
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->size(), 694U);
  EXPECT_EQ(saved->substr(1, 5),
            "\x04"
            "12.5");
  ASSERT_NO_FATAL_FAILURE(EndProgram(session));
}

INSTANTIATE_TEST_SUITE_P(E2e, KeypadOfTerminal, ::testing::Values("xterm-256color", "linux"),
                         [](const auto& info) {
                           return std::string(info.param) == "linux" ? "Linux" : "Xterm";
                         });

}  // namespace
}  // namespace merko::testing
