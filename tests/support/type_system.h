#pragma once
// Typing a system into the real program, the one way every end-to-end test does it: F5, the
// count, then each element of the augmented matrix once its field waits for it.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.h"

namespace merko::testing {

inline constexpr std::string_view kCountPrompt =
    "Wie viele Variable hat Ihr System ? (0 oder 1 --> Menü) ";

// Where element (i, j) waits while a system is entered: screen column 7j + 3, row i + 8.
inline int FieldColumn(int j) { return 7 * j + 3; }
inline int FieldRow(int i) { return i + 8; }

inline ::testing::AssertionResult WaitForCursor(PtySession& session, int column, int row) {
  if (session.WaitFor(
          [&] { return session.CursorColumn() == column && session.CursorRow() == row; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the cursor did not reach column " << column << ", row " << row << "; the screen:\n"
         << session.ScreenText();
}

// Pre: the entry of a system of rows.size() variables has begun. The elements row by row, each
// typed once its field waits for it; returns when the menu's key line is back.
inline void TypeElements(PtySession& session, const std::vector<std::vector<std::string>>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      ASSERT_TRUE(WaitForCursor(session, FieldColumn(static_cast<int>(j) + 1),
                                FieldRow(static_cast<int>(i) + 1)));
      session.Type(rows[i][j] + "\r");
    }
  }
  ASSERT_TRUE(session.WaitForText(25, "ESC:End")) << session.ScreenText();
}

// F5 at the menu, answered with `count` and Return.
inline void BeginSystem(PtySession& session, std::string_view count) {
  session.Press(PtyKey::F5);
  ASSERT_TRUE(session.WaitForText(25, kCountPrompt)) << session.ScreenText();
  session.Type(std::string(count) + "\r");
}

// F5 at the menu with the rows of the augmented matrix.
inline void TypeSystem(PtySession& session, const std::vector<std::vector<std::string>>& rows) {
  ASSERT_NO_FATAL_FAILURE(BeginSystem(session, std::to_string(rows.size())));
  ASSERT_NO_FATAL_FAILURE(TypeElements(session, rows));
}

}  // namespace merko::testing
