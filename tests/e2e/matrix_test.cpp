// The matrix screens through a real terminal: a new system typed in on the grid, shown again,
// kept by an answer of 1, corrected in place, and kept through commands that bring no new one;
// each saved with F2 to show the bytes the program holds.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "numeric/real6.h"
#include "store/task_record.h"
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
  ASSERT_NO_FATAL_FAILURE(BeginSystem(session, "2"));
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

TEST(MatrixE2e, AnswerOfOneWithoutASystemLeavesNoneSoSolvingRefuses) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_NO_FATAL_FAILURE(BeginSystem(session, "1"));
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
  ExpectBlankWorkArea(session);

  const int bells = BellCount(session);
  session.Press(PtyKey::F8);
  ASSERT_TRUE(session.WaitForText(25, kNoMatrix)) << session.ScreenText();
  ASSERT_TRUE(WaitForKeyLine(session));
  EXPECT_EQ(BellCount(session), bells + 2);

  session.Press(PtyKey::F7);
  ASSERT_TRUE(session.WaitForText(25, kNoMatrix)) << session.ScreenText();
  ASSERT_TRUE(WaitForKeyLine(session));
  ExpectBlankWorkArea(session);
  EXPECT_EQ(session.ReadFile("MERKO.DAT"), "");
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

// The task record F2 writes for a 2-variable system; every element outside it is zero.
std::string SavedRecord(std::string_view title, const std::array<long double, 6>& values) {
  Matrix m{};
  for (int k = 0; k < 6; ++k)
    m[k / 3 + 1][k % 3 + 1] = ToReal6(values[static_cast<std::size_t>(k)]);
  const TaskRecordBytes bytes = Encode(MakeTaskRecord(2, title, m));
  return {bytes.begin(), bytes.end()};
}

// F2 with a title: the current system is appended to the task file.
void Save(PtySession& session, std::string_view title) {
  session.Press(PtyKey::F2);
  ASSERT_TRUE(session.WaitForText(25, " LGS speichern -> Bezeichnung: ", 1))
      << session.ScreenText();
  session.Type(std::string(title) + "\r");
  ASSERT_TRUE(WaitForKeyLine(session));
}

// The keys of one command, each waited for.
void AnswerPrompt(PtySession& session, std::string_view prompt, std::string_view answer) {
  ASSERT_TRUE(session.WaitForText(25, prompt)) << session.ScreenText();
  session.Type(answer);
}

constexpr std::string_view kEditionQuestion = "Extended-Version ist nicht verwendbar! Abbruch?";
constexpr std::string_view kNumberPrompt = "Welche Nummer ? (0 --> weiter, -1 --> Menü)";
constexpr std::array<long double, 6> kEntered = {1.5L, -2, 3, 4, 0.25L, 1000};

// Commands that bring no new system keep the current one, corrections and all: what F7 then
// shows and F2 then saves is the system the user worked on, not the reduced copy of a solve nor
// the cleared matrix of an F5 left at once.
TEST(MatrixE2e, CommandsThatBringNoSystemKeepTheCurrentOne) {
  struct Case {
    const char* Name;
    std::function<void(PtySession&)> Steps;
    std::string Row10;  // equation 2 as F7 then shows it
    std::array<long double, 6> Saved;
  };
  const std::string asEntered =
      RowImage().At(8, "2").At(10, "  4.00").At(17, "  0.25").At(24, "1000.00").Text();
  const Case cases[] = {
      {"F8, then F3 answered -1",
       [](PtySession& session) {
         ASSERT_NO_FATAL_FAILURE(PressSolve(session, "n"));
         AnswerPrompt(session, kDecimals, "2\r");
         ASSERT_TRUE(WaitForKeyLine(session));
         session.Press(PtyKey::F3);
         AnswerPrompt(session, kEditionQuestion, "n");
         AnswerPrompt(session, kNumberPrompt, "-1\r");
         ASSERT_TRUE(WaitForKeyLine(session));
       },
       asEntered, kEntered},
      {"F6, then F3 answered J",
       [](PtySession& session) {
         session.Press(PtyKey::F6);
         AnswerPrompt(session, kRowPrompt, "2\r");
         AnswerPrompt(session, kColumnPrompt, "3\r");
         ASSERT_TRUE(WaitForCursor(session, FieldColumn(3), FieldRow(2)));
         session.Type("-7,5\r");
         AnswerPrompt(session, kConfirm, "j");
         ASSERT_TRUE(WaitForKeyLine(session));
         session.Press(PtyKey::F3);
         AnswerPrompt(session, kEditionQuestion, "j");
         ASSERT_TRUE(WaitForKeyLine(session));
       },
       RowImage().At(8, "2").At(10, "  4.00").At(17, "  0.25").At(24, " -7.50").Text(),
       {1.5L, -2, 3, 4, 0.25L, -7.5L}},
      {"F5 answered 0",
       [](PtySession& session) {
         ASSERT_NO_FATAL_FAILURE(BeginSystem(session, "0"));
         ASSERT_TRUE(WaitForKeyLine(session));
         ASSERT_TRUE(session.Settle());
         // Back at the menu with a blank work area, the system kept behind it.
         ExpectBlankWorkArea(session);
       },
       asEntered, kEntered},
  };
  const std::string stored = SavedRecord("Alt", {9, 8, 7, 6, 5, 4});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PtySession session;
    session.WriteFile("MERKO.DAT", stored);
    ASSERT_TRUE(StartToMenu(session));
    ASSERT_NO_FATAL_FAILURE(TypeSystem(session, kValues));
    ASSERT_NO_FATAL_FAILURE(c.Steps(session));

    session.Press(PtyKey::F7);
    ASSERT_TRUE(session.WaitForText(5, kHeading, 8)) << session.ScreenText();
    ASSERT_TRUE(session.Settle());
    EXPECT_EQ(session.RowText(9, 2, 79),
              RowImage().At(8, "1").At(10, "  1.50").At(17, " -2.00").At(24, "  3.00").Text())
        << session.ScreenText();
    EXPECT_EQ(session.RowText(10, 2, 79), c.Row10) << session.ScreenText();

    ASSERT_NO_FATAL_FAILURE(Save(session, "Neu"));
    EXPECT_EQ(session.ReadFile("MERKO.DAT"), stored + SavedRecord("Neu", c.Saved));
  }
}

// Ctrl-\ is the terminal's quit character; in the field it is a key without effect, like any
// other control key, and the program goes on with nothing lost. So are the keys whose sequences
// the terminal type does not name (Home and End as PuTTY sends them, F1 of the Linux console):
// none of their bytes is typed.
TEST(MatrixE2e, KeysWithoutEffectInAFieldDoNothing) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_NO_FATAL_FAILURE(BeginSystem(session, "2"));
  ASSERT_TRUE(WaitForCursor(session, FieldColumn(1), FieldRow(1)));
  session.Type("3");
  ASSERT_TRUE(session.WaitForText(FieldRow(1), "3", FieldColumn(1))) << session.ScreenText();
  struct Key {
    const char* Name;
    const char* Bytes;
  };
  for (Key key : {Key{"Ctrl-\\", "\x1c"}, Key{"PuTTY's Home", "\x1b[1~"},
                  Key{"PuTTY's End", "\x1b[4~"}, Key{"the Linux console's F1", "\x1b[[A"}}) {
    SCOPED_TRACE(key.Name);
    session.SendBytes(key.Bytes);
    ASSERT_TRUE(session.Settle());
    ASSERT_FALSE(session.Exited()) << "ended by the key";
    EXPECT_EQ(session.RowText(FieldRow(1), FieldColumn(1), FieldColumn(1) + 5), "3" + Blanks(5));
    EXPECT_EQ(session.CursorColumn(), FieldColumn(1) + 1) << "something was echoed";
  }
  session.Type("3\r");
  const std::array<const char*, 5> rest = {"0", "0", "0", "1", "0"};
  for (int k = 1; k < 6; ++k) {
    ASSERT_TRUE(WaitForCursor(session, FieldColumn(k % 3 + 1), FieldRow(k / 3 + 1)));
    session.Type(std::string(rest[static_cast<std::size_t>(k - 1)]) + "\r");
  }
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(session.RowText(9, 2, 79),
            RowImage().At(8, "1").At(10, " 33.00").At(17, "  0.00").At(24, "  0.00").Text())
      << session.ScreenText();

  ASSERT_NO_FATAL_FAILURE(Save(session, "Quit"));
  EXPECT_EQ(session.ReadFile("MERKO.DAT"), SavedRecord("Quit", {33, 0, 0, 0, 1, 0}));
}

}  // namespace
}  // namespace merko::testing
