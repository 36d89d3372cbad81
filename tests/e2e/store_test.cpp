// The task store through the real program: a task listed and loaded, saved under a new title,
// deleted, each checked in the file on disk; and the I/O error stop on a damaged task file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "numeric/real6.h"
#include "store/task_record.h"
#include "support/pty_session.h"

namespace merko::testing {
namespace {

Matrix SystemMatrix(int seed) {
  Matrix m{};
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 3; ++j) m[i][j] = ToReal6(seed * 10 + i * 3 + j);
  }
  m[0][0] = ToReal6(-seed);  // outside the system: kept, never shown
  return m;
}

std::string Record(int seed, std::string_view title) {
  TaskRecordBytes bytes = Encode(MakeTaskRecord(2, title, SystemMatrix(seed)));
  return {bytes.begin(), bytes.end()};
}

// A list line as screen columns 2 to 46 show it.
std::string ListLine(int number, std::string_view title) {
  std::string n = std::to_string(number);
  return Blanks(10 - static_cast<int>(n.size())) + n + Blanks(35 - static_cast<int>(title.size())) +
         std::string(title);
}

// Lists the tasks after F3 and N, waiting for the number prompt.
::testing::AssertionResult OpenList(PtySession& session) {
  session.Press(PtyKey::F3);
  if (!session.WaitForText(25, "Extended-Version ist nicht verwendbar! Abbruch?")) {
    return ::testing::AssertionFailure() << "no edition question:\n" << session.ScreenText();
  }
  session.Type("n");
  if (!session.WaitForText(25, "Welche Nummer ? (0 --> weiter, -1 --> Menü)")) {
    return ::testing::AssertionFailure() << "no number prompt:\n" << session.ScreenText();
  }
  return ::testing::AssertionSuccess();
}

TEST(StoreEndToEnd, LoadSaveListAndDeleteOnDisk) {
  PtySession session;
  session.WriteFile("MERKO.DAT", Record(1, "Erste") + Record(2, "Zweite"));
  ASSERT_TRUE(StartToMenu(session));

  // List and load record 2.
  ASSERT_TRUE(OpenList(session));
  EXPECT_EQ(session.RowText(4, 2, 46), Blanks(13) + "Liste der gespeicherten Aufgaben");
  EXPECT_EQ(session.RowText(5, 2, 46), ListLine(1, "Erste"));
  EXPECT_EQ(session.RowText(6, 2, 46), ListLine(2, "Zweite"));
  session.Type("2\r");
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.WaitForText(5, "Das lineare Gleichungssystem lautet:"))
      << session.ScreenText();
  EXPECT_NE(session.RowText(9).find(" 26.00"), std::string::npos) << session.ScreenText();

  // Save the loaded system under a new title.
  session.Press(PtyKey::F2);
  ASSERT_TRUE(session.WaitForText(25, " LGS speichern -> Bezeichnung: ", 1))
      << session.ScreenText();
  EXPECT_EQ(session.RowText(25, 35, 66), Repeat("▒", 32));
  session.Type("Kopie\r");
  ASSERT_TRUE(WaitForKeyLine(session));
  EXPECT_EQ(session.ReadFile("MERKO.DAT"),
            Record(1, "Erste") + Record(2, "Zweite") + Record(2, "Kopie"));

  // Delete record 1: the others move forward, and no temporary file is left.
  session.Press(PtyKey::F4);
  ASSERT_TRUE(session.WaitForText(25, "Welche Aufgabe löschen ? (0-keine)"))
      << session.ScreenText();
  session.Type("1\r");
  ASSERT_TRUE(WaitForKeyLine(session));
  EXPECT_EQ(session.ReadFile("MERKO.DAT"), Record(2, "Zweite") + Record(2, "Kopie"));
  EXPECT_EQ(session.Files(), std::vector<std::string>{"MERKO.DAT"});

  // The list shows the file as it now is.
  ASSERT_TRUE(OpenList(session));
  EXPECT_EQ(session.RowText(5, 2, 46), ListLine(1, "Zweite"));
  EXPECT_EQ(session.RowText(6, 2, 46), ListLine(2, "Kopie"));
  EXPECT_EQ(session.RowText(7, 2, 46), Blanks(45));
  session.Type("-1\r");
  ASSERT_TRUE(WaitForKeyLine(session));

  session.Press(PtyKey::Escape);
  ASSERT_TRUE(session.WaitForText(25, kEndQuestion)) << session.ScreenText();
  session.Type("j");
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 0);
}

// A task file with a trailing partial record: the list and the delete read into it and end the
// program with code 100; the report can be read on the restored terminal and the file is whole.
TEST(StoreEndToEnd, TrailingPartialRecordEndsTheProgramWithCode100) {
  struct Case {
    const char* Name;
    PtyKey Key;
    const char* Answer;
    const char* Place;
  };
  const Case cases[] = {
      {"list", PtyKey::F3, "n", "0004:0012"},
      {"delete", PtyKey::F4, "1\r", "0004:0040"},
  };
  const std::string damaged =
      Record(1, "a") + Record(2, "b") + Record(3, "c") + std::string(100, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PtySession session;
    session.WriteFile("MERKO.DAT", damaged);
    ASSERT_TRUE(StartToMenu(session));
    session.Press(c.Key);
    ASSERT_TRUE(session.WaitFor([&] { return session.RowText(25).find('?') != std::string::npos; }))
        << session.ScreenText();
    session.Type(c.Answer);
    ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
    EXPECT_EQ(session.ExitCode(), 100);
    ExpectTerminalRestored(session);
    EXPECT_NE(
        session.OutputAfterAltScreen().find(std::string("Runtime error 100 at ") + c.Place + "."),
        std::string::npos)
        << session.OutputAfterAltScreen();
    EXPECT_EQ(session.ReadFile("MERKO.DAT"), damaged);
  }
}

}  // namespace
}  // namespace merko::testing
