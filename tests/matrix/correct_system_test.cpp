/*
 * Queues a whole dialogue of keystrokes on a WorkArea terminal, runs CorrectSystem once on a
 * numbered matrix, then compares the matrix, the screen, the bells or the keys left over. The
 * script has to be complete before the call, because the command reads its answers from it while
 * it runs. Text that is overwritten later is captured by callbacks queued between the answers.
 * Unread keys show where the command stopped asking, so several scripts end with input it must
 * leave alone.
 */
#include "matrix/correct_system.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "matrix/show_system.h"
#include "matrix/work_area.h"

namespace merko {
namespace {

using testing::FilledMatrix;
using testing::RowAttributes;
using testing::RowImage;
using testing::RowText;
using testing::WorkArea;

const std::string kRowPrompt = " Änderung in  Zeile (0 für keine Änderung) -->  ";
const std::string kColumnPrompt = " Spalte  -->  ";
const std::string kConfirm = "Matrix richtig ? (j,n) ";

// A 3-variable system whose element (i, j) is 10i + j.
Matrix NumberedSystem() {
  Matrix m = FilledMatrix(0);
  // All 9 rows and 10 columns are numbered whatever n a test passes, so a stray write outside the
  // system in use also breaks the comparison.
  for (int i = 1; i <= 9; ++i) {
    for (int j = 1; j <= 10; ++j) {
      m[i][j] = ToReal6(10 * i + j);
    }
  }
  return m;
}

TEST(CorrectSystemTest, NoSystemOnlyShowsTheMessage) {
  // Sizes from 2 to 9 count as a system; 1, 0 and -5 lie below that range and 10 just above it.
  for (std::int16_t n : std::initializer_list<std::int16_t>{1, 0, -5, 10}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    WorkArea area;
    Matrix m = NumberedSystem();
    std::string during;
    // The message is read during the wait, as the line may have changed by the time the call
    // returns.
    area.Term.OnWait = [&](const ScreenModel& screen, int) { during = RowText(screen, 25, 1, 79); };
    area.Term.Line("1");

    CorrectSystem(area.Con, m, n);

    EXPECT_EQ(during.substr(22, 35), "Bitte zuerst eine Matrix eingeben !");
    // The queued line is two keys, the digit and Return, and both must remain.
    EXPECT_EQ(area.Term.KeysLeft(), 2U) << "nothing is asked";
    EXPECT_EQ(m, NumberedSystem());
    for (int row = 4; row <= 24; ++row) {
      EXPECT_EQ(area.Row(row), std::string(testing::kWorkWidth, '#')) << "row " << row;
    }
  }
}

TEST(CorrectSystemTest, RowZeroEndsAtOnceWithoutTheQuestion) {
  WorkArea area;
  Matrix m = NumberedSystem();
  std::string prompt;
  area.Term.Then([&] { prompt = RowText(area.Screen(), 25, 1, 79); });
  // The n would answer the confirmation, so one key left over proves that row 0 skipped it.
  area.Term.Line("0").Type("n");

  CorrectSystem(area.Con, m, 3);

  // 48 characters, right-aligned in a field of 64: from column 17.
  EXPECT_EQ(prompt.substr(0, 16), std::string(16, ' '));
  // size() counts bytes, and each umlaut takes two in UTF-8; offset 16 still matches column 17
  // because only blanks come before it.
  EXPECT_EQ(prompt.substr(16, kRowPrompt.size()), kRowPrompt);
  EXPECT_EQ(area.Term.KeysLeft(), 1U);
  EXPECT_EQ(m, NumberedSystem());
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(area.Row(row), std::string(testing::kWorkWidth, '#')) << "row " << row;
  }
}

TEST(CorrectSystemTest, OneCorrectionInPlaceThenTheSystemAgain) {
  WorkArea area;
  Matrix m = NumberedSystem();
  std::string columnPrompt;
  std::string fieldRow;
  std::vector<std::uint8_t> fieldAttributes;
  std::string question;
  area.Term.Line("2");
  area.Term.Then([&] { columnPrompt = RowText(area.Screen(), 25, 1, 79); });
  area.Term.Line("3");
  // The field of element (2, 3), screen column 24, row 10, drawn over what the screen shows.
  area.Term.Then([&] {
    fieldRow = area.Row(10);
    fieldAttributes = RowAttributes(area.Screen(), 10, 23, 30);
    EXPECT_EQ(area.Screen().AbsoluteCursorColumn(), 24);
    EXPECT_EQ(area.Screen().AbsoluteCursorRow(), 10);
  });
  area.Term.Line("7,25");
  area.Term.Then([&] { question = RowText(area.Screen(), 25, 1, 79); });
  area.Term.Type("j");
  area.Term.Line("1");  // not for this command

  CorrectSystem(area.Con, m, 3);

  // 14 characters, right-aligned in a field of 47: from column 34.
  EXPECT_EQ(columnPrompt.substr(0, 33), std::string(33, ' '));
  EXPECT_EQ(columnPrompt.substr(33, kColumnPrompt.size()), kColumnPrompt);
  // The system has not been drawn yet, so only the six blanked cells differ from the '#' filling.
  EXPECT_EQ(fieldRow, RowImage('#').At(24, "      ").Text());
  // Columns 23 and 30 border the field: they keep 7 while the six cells between them hold 120.
  EXPECT_EQ(fieldAttributes, (std::vector<std::uint8_t>{7, 120, 120, 120, 120, 120, 120, 7}));
  EXPECT_EQ(question.substr(0, 28), std::string(28, ' '));
  EXPECT_EQ(question.substr(28, kConfirm.size()), kConfirm);
  EXPECT_EQ(area.Term.KeysLeft(), 2U);

  Matrix expected = NumberedSystem();
  expected[2][3] = ToReal6(7.25L);
  EXPECT_EQ(m, expected);

  // The corrected system as the display draws it.
  WorkArea shown;
  shown.Con.SetWindow(2, 4, 79, 23);
  ShowSystem(shown.Con, expected, 3);
  for (int row = 4; row <= 23; ++row) {
    EXPECT_EQ(area.Row(row), shown.Row(row)) << "row " << row;
  }
  EXPECT_EQ(RowText(area.Screen(), 10, 24, 29), "  7.25");
}

TEST(CorrectSystemTest, RowAndColumnBoundsReachTheRightHandSide) {
  for (std::int16_t n : std::initializer_list<std::int16_t>{2, 9}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    WorkArea area;
    Matrix m = NumberedSystem();
    int fieldColumn = 0;
    int fieldRow = 0;
    // With n = 2 the row answers are 3, -1 and 2 and the column answers 0, 4 and 3: two refusals
    // each before a valid one. Row 0 cannot serve as a refusal, since it ends the command.
    area.Term.Line(std::to_string(n + 1)).Line("-1").Line(std::to_string(n));
    area.Term.Line("0").Line(std::to_string(n + 2)).Line(std::to_string(n + 1));
    area.Term.Then([&] {
      fieldColumn = area.Screen().AbsoluteCursorColumn();
      fieldRow = area.Screen().AbsoluteCursorRow();
    });
    area.Term.Line("-3").Type("J");

    CorrectSystem(area.Con, m, n);

    EXPECT_EQ(area.Term.Bells().size(), 4U) << "one bell for each refused answer";
    // Column n + 1 is the right-hand side: window column 7(n + 1) + 2, row n + 5.
    EXPECT_EQ(fieldColumn, 7 * (n + 1) + 3);
    EXPECT_EQ(fieldRow, n + 8);
    Matrix expected = NumberedSystem();
    expected[n][n + 1] = ToReal6(-3);
    EXPECT_EQ(m, expected);
  }
}

TEST(CorrectSystemTest, NoLeadsToTheNextCorrectionAndKeepsTheFirst) {
  WorkArea area;
  Matrix m = NumberedSystem();
  std::string secondFieldRow;
  // The n leads back to the row prompt but does not undo the value just entered.
  area.Term.Line("1").Line("1").Line("-1").Type("n");
  // The second field is drawn over the system display of the first correction.
  area.Term.Line("3").Line("2");
  area.Term.Then([&] { secondFieldRow = area.Row(11); });
  area.Term.Line("0,5").Type("N");
  area.Term.Line("0").Type("j");

  CorrectSystem(area.Con, m, 3);

  EXPECT_EQ(area.Term.KeysLeft(), 1U) << "row 0 ends without the question";
  // Element (3, 2) showed 32.00 until its field blanked columns 17 to 22; the neighbours stay.
  EXPECT_EQ(secondFieldRow, RowImage()
                                .At(8, "3")
                                .At(10, " 31.00")
                                .At(17, "      ")
                                .At(24, " 33.00")
                                .At(31, " 34.00")
                                .Text());
  Matrix expected = NumberedSystem();
  expected[1][1] = ToReal6(-1);
  expected[3][2] = ToReal6(0.5L);
  EXPECT_EQ(m, expected);
  EXPECT_EQ(RowText(area.Screen(), 9, 10, 15), " -1.00");
  EXPECT_EQ(RowText(area.Screen(), 11, 17, 22), "  0.50");
}

}  // namespace
}  // namespace merko
