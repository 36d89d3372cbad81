#pragma once
// Checks shared by the end-to-end tests: the start-up screen, the menu's key line, and a clean
// end of the program; with them the row image and the typing of a system.

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.h"
#include "support/row_image.h"
#include "support/type_system.h"

namespace merko::testing {

inline constexpr std::string_view kKeyLine =
    "F1-Hilf F2-Sav F3-Lad F4-reMov F5-Neu F6-Korr F7-Zeig F8-Rech F9-DR-AUS ESC:End";
inline constexpr std::string_view kEndQuestion = "Programm wirklich beenden ? (j/n) ";
inline constexpr std::string_view kNoMatrix = "Bitte zuerst eine Matrix eingeben !";
inline constexpr std::string_view kSingleStep = "Einzelschritt-Modus ? (j/n) ";
inline constexpr std::string_view kDecimals = "Wie viele Nachkommastellen (0..18) ? ";

// The key line stands in row 25 as the menu draws it.
inline bool KeyLineShown(const PtySession& session) {
  return session.RowText(25, 1, 79) == kKeyLine;
}

inline ::testing::AssertionResult WaitForKeyLine(PtySession& session, int deadlineMs = 5000) {
  if (session.WaitFor([&] { return KeyLineShown(session); }, deadlineMs)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the key line did not appear; the screen:\n"
                                       << session.ScreenText();
}

// Starts the program and waits for its menu.
inline ::testing::AssertionResult StartToMenu(PtySession& session) {
  if (!session.Start()) return ::testing::AssertionFailure() << "the program did not start";
  return WaitForKeyLine(session);
}

// Ends the program as its user does, with ESC and J to the end question: it exits with status 0.
inline void EndProgram(PtySession& session) {
  session.Press(PtyKey::Escape);
  ASSERT_TRUE(session.WaitForText(25, kEndQuestion)) << session.ScreenText();
  session.Type("j");
  ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
  EXPECT_EQ(session.ExitCode(), 0);
}

// F8 at the menu with a system entered, and `singleStep` ("j" or "n") as the answer to the
// single-step question.
inline void PressSolve(PtySession& session, std::string_view singleStep) {
  session.Press(PtyKey::F8);
  ASSERT_TRUE(session.WaitForText(25, kSingleStep)) << session.ScreenText();
  session.Type(singleStep);
}

// The number of bells the program has rung so far.
inline int BellCount(const PtySession& session) {
  int count = 0;
  for (char c : session.RawOutput()) count += c == '\a' ? 1 : 0;
  return count;
}

// Rows 4 to 24 hold the frame's sides and blanks between them.
inline void ExpectBlankWorkArea(const PtySession& session) {
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(session.RowText(row, 1, 80), "║" + Blanks(78) + "║") << "row " << row;
  }
}

// Rows 1 to 24 as the frame draws them, and the key line in row 25, each cell in its colour.
inline void ExpectStartupScreen(const PtySession& session) {
  SCOPED_TRACE("the screen:\n" + session.ScreenText());
  EXPECT_EQ(session.RowText(1, 1, 80), "╔" + Repeat("═", 78) + "╗");
  EXPECT_EQ(session.RowText(2, 1, 80), "║MERKO " MERKO_VERSION + Blanks(10) +
                                           "Lineare Algebra - MERKOscher Algorithmus" + Blanks(19) +
                                           "║");
  EXPECT_EQ(session.RowText(2, 2, 10), "MERKO " MERKO_VERSION);
  EXPECT_EQ(session.RowText(2, 21, 60), "Lineare Algebra - MERKOscher Algorithmus");
  EXPECT_EQ(session.RowText(3, 1, 80), "╠" + Repeat("═", 78) + "╣");
  ExpectBlankWorkArea(session);
  EXPECT_EQ(session.RowText(25, 1, 79), kKeyLine);
  EXPECT_EQ(session.RowText(25, 80, 80), " ");

  // The title bar and the status line are in 120, everything else in the start-up colour 7.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      bool status = row == 25 || (row == 2 && column >= 2 && column <= 79);
      EXPECT_EQ(session.AttributeAt(column, row), status ? 120 : 7)
          << "column " << column << ", row " << row;
    }
  }
}

// The line discipline is back in the state a shell expects.
inline void ExpectTerminalRestored(const PtySession& session) {
  EXPECT_TRUE(session.LeftAltScreen()) << "the alternate screen was not left";
  auto modes = session.TerminalModes();
  ASSERT_TRUE(modes.has_value());
  EXPECT_NE(modes->c_lflag & ECHO, 0U) << "echo stays off";
  EXPECT_NE(modes->c_lflag & ICANON, 0U) << "line input stays off";
  EXPECT_NE(modes->c_iflag & IXON, 0U) << "flow control stays off";
  EXPECT_NE(modes->c_cc[VQUIT], _POSIX_VDISABLE) << "the quit character stays off";
}

}  // namespace merko::testing
