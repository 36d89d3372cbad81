// The program on the terminals it meets: old types get their padding dealt with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "support/pty_session.h"

namespace merko::testing {
namespace {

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

  session.Press(PtyKey::Escape);
  ASSERT_TRUE(session.WaitForText(25, kEndQuestion)) << session.ScreenText();
  session.Type("j");
  ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_EQ(session.RawOutput().find("$<"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(E2e, PaddedTerminalType, ::testing::Values("vt100", "vt102"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace merko::testing
