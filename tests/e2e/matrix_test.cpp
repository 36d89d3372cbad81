// The matrix screens through a real terminal: a new system typed in on the grid, shown again,
// thrown away by an answer of 1, and corrected in place.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "support/pty_session.h"
#include "support/row_image.h"

namespace merko::testing {
namespace {

constexpr std::string_view kEntryHeading = "Geben Sie nun die (erweiterte) Matrix ein : ";
constexpr std::string_view kHeading = "Das lineare Gleichungssystem lautet:";
constexpr std::string_view kRowPrompt = " Änderung in  Zeile (0 für keine Änderung) -->  ";
constexpr std::string_view kColumnPrompt = " Spalte  -->  ";
constexpr std::string_view kConfirm = "Matrix richtig ? (j,n) ";

const std::vector<std::vector<std::string>> kValues = {{"1,5", "-2", "3"}, {"4", "0,25", "1 000"}};

void ExpectGrid(const PtySession& session, std::string_view heading, int fieldAttribute) {
  SCOPED_TRACE("the screen:\n" + session.ScreenText());
  EXPECT_EQ(session.RowText(5, 2, 79), RowImage().At(8, heading).Text());
  EXPECT_EQ(session.RowText(7, 2, 79), RowImage().At(13, "x1").At(20, "x2").At(27, "b").Text());
  EXPECT_EQ(session.RowText(9, 2, 79),
            RowImage().At(8, "1").At(10, "  1.50").At(17, " -2.00").At(24, "  3.00").Text());
  EXPECT_EQ(session.RowText(10, 2, 79),
            RowImage().At(8, "2").At(10, "  4.00").At(17, "  0.25").At(24, "1000.00").Text());
  for (int row : {9, 10}) {
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(session.AttributeAt(FieldColumn(j), row), fieldAttribute)
          << "field " << j << " of row " << row;
    }
  }
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(session.RowText(row, 1, 1), "║") << "row " << row;
    EXPECT_EQ(session.RowText(row, 80, 80), "║") << "row " << row;
  }
}

TEST(MatrixE2e, NewSystemOnTheGridThenShownAsEntered) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  session.Press(PtyKey::F5);
  ASSERT_TRUE(session.WaitForText(25, kCountPrompt)) << session.ScreenText();
  session.Type("2\r");
  ASSERT_TRUE(session.WaitForText(5, kEntryHeading, 8)) << session.ScreenText();
  ASSERT_TRUE(WaitForCursor(session, FieldColumn(1), FieldRow(1)));
  ASSERT_TRUE(session.Settle());  // the cursor may arrive before the blanked field
  {
    SCOPED_TRACE("the screen:\n" + session.ScreenText());
    // The empty grid: headings and equation numbers, no element shown yet.
    EXPECT_EQ(session.RowText(5, 2, 79), RowImage().At(8, kEntryHeading).Text());
    EXPECT_EQ(session.RowText(7, 2, 79), RowImage().At(13, "x1").At(20, "x2").At(27, "b").Text());
    EXPECT_EQ(session.RowText(9, 2, 79), RowImage().At(8, "1").Text());
    EXPECT_EQ(session.RowText(10, 2, 79), RowImage().At(8, "2").Text());
    // The first field waits blank in the status colours.
    for (int column = FieldColumn(1); column < FieldColumn(1) + 6; ++column) {
      EXPECT_EQ(session.AttributeAt(column, FieldRow(1)), 120) << "column " << column;
    }
  }
  ASSERT_NO_FATAL_FAILURE(TypeElements(session, kValues));
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
  ExpectGrid(session, kEntryHeading, 120);

  session.Press(PtyKey::F7);
  ASSERT_TRUE(session.WaitForText(5, kHeading, 8)) << session.ScreenText();
  ASSERT_TRUE(session.Settle());
  ExpectGrid(session, kHeading, 7);
}

TEST(MatrixE2e, AnswerOfOneThrowsTheSystemAwaySoSolvingRefuses) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_NO_FATAL_FAILURE(TypeSystem(session, kValues));
  ASSERT_TRUE(WaitForKeyLine(session));

  session.Press(PtyKey::F5);
  ASSERT_TRUE(session.WaitForText(25, kCountPrompt)) << session.ScreenText();
  session.Type("1\r");
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(session.RowText(row, 1, 80), "║" + Blanks(78) + "║") << "row " << row;
  }

  const int bells = BellCount(session);
  session.Press(PtyKey::F8);
  ASSERT_TRUE(session.WaitForText(25, kNoMatrix)) << session.ScreenText();
  ASSERT_TRUE(WaitForKeyLine(session));
  EXPECT_EQ(BellCount(session), bells + 2);

  // The display refuses as well: the previous system is gone.
  session.Press(PtyKey::F7);
  ASSERT_TRUE(session.WaitForText(25, kNoMatrix)) << session.ScreenText();
  ASSERT_TRUE(WaitForKeyLine(session));
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(session.RowText(row, 1, 80), "║" + Blanks(78) + "║") << "row " << row;
  }
}

TEST(MatrixE2e, CorrectionOfOneElementShowsInTheGrid) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_NO_FATAL_FAILURE(TypeSystem(session, kValues));
  ASSERT_TRUE(WaitForKeyLine(session));

  session.Press(PtyKey::F6);
  ASSERT_TRUE(session.WaitForText(25, kRowPrompt)) << session.ScreenText();
  session.Type("2\r");
  ASSERT_TRUE(session.WaitForText(25, kColumnPrompt)) << session.ScreenText();
  session.Type("3\r");
  // The right-hand side of equation 2 is blanked over the grid for the new value; the seventh
  // character of "1000.00" stays behind the field.
  ASSERT_TRUE(WaitForCursor(session, FieldColumn(3), FieldRow(2)));
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(session.RowText(10, FieldColumn(3), FieldColumn(3) + 6), Blanks(6) + "0");
  session.Type("-7,5\r");
  ASSERT_TRUE(session.WaitForText(25, kConfirm)) << session.ScreenText();
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(session.RowText(5, 2, 79), RowImage().At(8, kHeading).Text());
  EXPECT_EQ(session.RowText(10, 2, 79),
            RowImage().At(8, "2").At(10, "  4.00").At(17, "  0.25").At(24, " -7.50").Text())
      << session.ScreenText();
  session.Type("j");
  ASSERT_TRUE(WaitForKeyLine(session));

  session.Press(PtyKey::F7);
  ASSERT_TRUE(session.WaitForText(5, kHeading, 8)) << session.ScreenText();
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(session.RowText(9, 2, 79),
            RowImage().At(8, "1").At(10, "  1.50").At(17, " -2.00").At(24, "  3.00").Text());
  EXPECT_EQ(session.RowText(10, 2, 79),
            RowImage().At(8, "2").At(10, "  4.00").At(17, "  0.25").At(24, " -7.50").Text());
}

}  // namespace
}  // namespace merko::testing
