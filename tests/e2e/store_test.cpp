// The task store through the real program: a task listed and loaded, saved under a new title,
// deleted, each checked in the file on disk; and a task file whose end a power cut has torn.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "numeric/real6.h"
#include "store/task_record.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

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

// The open list shows these titles, numbered from 1 in row 5 on, and a blank row below them.
void ExpectListed(const PtySession& session, const std::vector<std::string_view>& titles) {
  SCOPED_TRACE("the screen:\n" + session.ScreenText());
  int row = 5;
  for (std::string_view title : titles) {
    EXPECT_EQ(session.RowText(row, 2, 46), ListLine(row - 4, title)) << "row " << row;
    ++row;
  }
  EXPECT_EQ(session.RowText(row, 2, 46), Blanks(45)) << "row " << row;
}

// Loads task 2 from the open list: the menu is back and shows the system whose row 1 ends in 26.
void LoadSecondTask(PtySession& session) {
  session.Type("2\r");
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.WaitForText(5, "Das lineare Gleichungssystem lautet:"))
      << session.ScreenText();
  EXPECT_NE(session.RowText(9).find(" 26.00"), std::string::npos) << session.ScreenText();
}

// Deletes the first task with F4; the menu is back.
void DeleteFirstTask(PtySession& session) {
  session.Press(PtyKey::F4);
  ASSERT_TRUE(session.WaitForText(25, "Welche Aufgabe löschen ? (0-keine)"))
      << session.ScreenText();
  session.Type("1\r");
  ASSERT_TRUE(WaitForKeyLine(session));
}

TEST(StoreEndToEnd, LoadSaveListAndDeleteOnDisk) {
  PtySession session;
  session.WriteFile("MERKO.DAT", Record(1, "Erste") + Record(2, "Zweite"));
  ASSERT_TRUE(StartToMenu(session));

  // List and load record 2.
  ASSERT_TRUE(OpenList(session));
  EXPECT_EQ(session.RowText(4, 2, 46), Blanks(13) + "Liste der gespeicherten Aufgaben");
  ExpectListed(session, {"Erste", "Zweite"});
  ASSERT_NO_FATAL_FAILURE(LoadSecondTask(session));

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
  ASSERT_NO_FATAL_FAILURE(DeleteFirstTask(session));
  EXPECT_EQ(session.ReadFile("MERKO.DAT"), Record(2, "Zweite") + Record(2, "Kopie"));
  EXPECT_EQ(session.Files(), std::vector<std::string>{"MERKO.DAT"});

  // The list shows the file as it now is.
  ASSERT_TRUE(OpenList(session));
  ExpectListed(session, {"Zweite", "Kopie"});
  session.Type("-1\r");
  ASSERT_TRUE(WaitForKeyLine(session));

  EndProgram(session);
}

// A task file whose end a power cut has torn: 114 bytes of a sixth record, or a record of zero
// bytes. F3 lists the tasks before the tail and says once that it was passed over; F4 says so
// too, and its new file is without the tail; --list lists the tasks, says so on standard error and
// ends with status 0.
TEST(StoreEndToEnd, TornTailIsPassedOver) {
  constexpr std::string_view kPassedOver = "Unvollständige Aufgabe am Dateiende übergangen !";
  const std::string tasks = Record(1, "a") + Record(2, "b") + Record(3, "c");
  const struct {
    const char* What;
    std::string Tail;
  } tails[] = {{"114-byte tail", std::string(114, 'x')},
               {"zero record", std::string(kTaskRecordSize, '\0')}};
  for (const auto& tail : tails) {
    SCOPED_TRACE(tail.What);
    const std::string damaged = tasks + tail.Tail;
    {
      SCOPED_TRACE("F3");
      PtySession session;
      session.WriteFile("MERKO.DAT", damaged);
      ASSERT_TRUE(StartToMenu(session));
      session.Press(PtyKey::F3);
      ASSERT_TRUE(session.WaitForText(25, "Abbruch?")) << session.ScreenText();
      session.Type("n");
      ASSERT_TRUE(session.WaitForText(25, kPassedOver)) << session.ScreenText();
      ExpectListed(session, {"a", "b", "c"});
      ASSERT_TRUE(session.WaitForText(25, "Welche Nummer ? (0 --> weiter, -1 --> Menü)"))
          << session.ScreenText();
      ExpectListed(session, {"a", "b", "c"});
      session.Type("-1\r");
      ASSERT_TRUE(WaitForKeyLine(session));
      EXPECT_EQ(session.ReadFile("MERKO.DAT"), damaged) << "the list only reads";
      EndProgram(session);
    }
    {
      SCOPED_TRACE("F4");
      PtySession session;
      session.WriteFile("MERKO.DAT", damaged);
      ASSERT_TRUE(StartToMenu(session));
      session.Press(PtyKey::F4);
      ASSERT_TRUE(session.WaitForText(25, kPassedOver)) << session.ScreenText();
      ASSERT_TRUE(session.WaitForText(25, "Welche Aufgabe löschen ? (0-keine)"))
          << session.ScreenText();
      session.Type("1\r");
      ASSERT_TRUE(WaitForKeyLine(session));
      EXPECT_EQ(session.ReadFile("MERKO.DAT"), Record(2, "b") + Record(3, "c"));
      EXPECT_EQ(session.Files(), std::vector<std::string>{"MERKO.DAT"});
      EndProgram(session);
    }
    {
      SCOPED_TRACE("--list");
      TempDir directory;
      {
        std::ofstream out(directory.Path() / "MERKO.DAT", std::ios::binary);
        out << damaged;
      }
      PtySession session(PtyOptions()
                             .WithDirectory(directory.Path().string())
                             .WithArguments({"--list"})
                             .WithPipes(true, true, true));
      ASSERT_TRUE(session.Start());
      ASSERT_TRUE(session.WaitForExit());
      EXPECT_EQ(session.ExitCode(), 0);
      EXPECT_EQ(session.PipedOutput(), "    1  a" + Blanks(31) + "  2\n    2  b" + Blanks(31) +
                                           "  2\n    3  c" + Blanks(31) + "  2\n");
      EXPECT_EQ(session.PipedErrorOutput(),
                "merko: MERKO.DAT: unvollständige Aufgabe am Dateiende übergangen (a partial "
                "record at the end is passed over)\n");
    }
  }
}

// A task file that is a link to a file elsewhere: the delete replaces that file, which keeps its
// mode, and the link stays; the list reads through it.
TEST(StoreEndToEnd, DeleteThroughALinkKeepsTheLinkAndTheMode) {
  PtySession session;
  std::filesystem::create_directory(session.Path("shared"));
  session.WriteFile("shared/tasks.dat", Record(1, "Erste") + Record(2, "Zweite"));
  ASSERT_EQ(chmod(session.Path("shared/tasks.dat").c_str(), 0640), 0);
  std::filesystem::create_symlink("shared/tasks.dat", session.Path("MERKO.DAT"));
  ASSERT_TRUE(StartToMenu(session));

  ASSERT_NO_FATAL_FAILURE(DeleteFirstTask(session));
  EXPECT_EQ(session.ReadFile("shared/tasks.dat"), Record(2, "Zweite"));
  EXPECT_TRUE(std::filesystem::is_symlink(session.Path("MERKO.DAT")));
  EXPECT_EQ(session.Files(), (std::vector<std::string>{"MERKO.DAT", "shared"}));
  EXPECT_FALSE(std::filesystem::exists(session.Path("shared/MERKO.TMP")));
  struct stat info {};
  ASSERT_EQ(stat(session.Path("shared/tasks.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  ASSERT_TRUE(OpenList(session));
  ExpectListed(session, {"Zweite"});
  session.Type("-1\r");
  ASSERT_TRUE(WaitForKeyLine(session));
  EndProgram(session);
}

// A pipe in place of the task file: the program starts without opening it, F3 and F4 do nothing,
// F2 says it cannot save, and the pipe stays as it was with nothing written into it.
TEST(StoreEndToEnd, PipeAsTheTaskFileIsLeftAlone) {
  PtySession session;
  ASSERT_EQ(mkfifo(session.Path("MERKO.DAT").c_str(), 0644), 0);
  ASSERT_TRUE(StartToMenu(session));
  for (PtyKey key : {PtyKey::F3, PtyKey::F4}) {
    session.Press(key);
    ASSERT_TRUE(session.Settle());
    EXPECT_TRUE(KeyLineShown(session)) << session.ScreenText();
    ExpectBlankWorkArea(session);
  }
  ASSERT_NO_FATAL_FAILURE(TypeSystem(session, {{"1", "2", "3"}, {"4", "5", "6"}}));
  ASSERT_TRUE(WaitForKeyLine(session));
  session.Press(PtyKey::F2);
  ASSERT_TRUE(session.WaitForText(25, " LGS speichern -> Bezeichnung: ", 1))
      << session.ScreenText();
  session.Type("Rohr\r");
  ASSERT_TRUE(session.WaitForText(25, "Speichern nicht möglich ! (Fehler 162)"))
      << session.ScreenText();
  ASSERT_TRUE(WaitForKeyLine(session));
  EXPECT_EQ(std::filesystem::symlink_status(session.Path("MERKO.DAT")).type(),
            std::filesystem::file_type::fifo);
  EXPECT_EQ(session.Files(), std::vector<std::string>{"MERKO.DAT"});
  int reader = open(session.Path("MERKO.DAT").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0) << "something was written into the pipe";
  close(reader);
  EndProgram(session);
}

// A task file that may only be read, with the program run by an unprivileged user: F3 lists and
// loads, F4 says it cannot delete (access denied, code 5), and the file stays byte for byte.
TEST(StoreEndToEnd, ReadOnlyTaskFileIsListedButNotDeleted) {
  if (geteuid() != 0) GTEST_SKIP() << "the test needs the superuser to run the program as another";
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to change the user with";
  // The program started under the user "nobody" by a small script beside the session.
  TempDir scripts;
  const std::string script = (scripts.Path() / "as-nobody").string();
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nexec /usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups "
        << MERKO_BINARY << "\n";
  }
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  ASSERT_EQ(chmod(scripts.Path().c_str(), 0755), 0);
  PtyOptions options;
  options.Binary = script;
  PtySession session(options);
  ASSERT_EQ(chmod(session.Directory().c_str(), 0755), 0);
  const std::string tasks = Record(1, "Erste") + Record(2, "Zweite");
  session.WriteFile("MERKO.DAT", tasks);
  ASSERT_EQ(chmod(session.Path("MERKO.DAT").c_str(), 0444), 0);
  ASSERT_TRUE(StartToMenu(session));

  ASSERT_TRUE(OpenList(session));
  ExpectListed(session, {"Erste", "Zweite"});
  ASSERT_NO_FATAL_FAILURE(LoadSecondTask(session));

  session.Press(PtyKey::F4);
  ASSERT_TRUE(session.WaitForText(25, "Löschen nicht möglich ! (Fehler 5)"))
      << session.ScreenText();
  ASSERT_TRUE(WaitForKeyLine(session));
  EXPECT_EQ(session.ReadFile("MERKO.DAT"), tasks);
  EXPECT_EQ(session.Files(), std::vector<std::string>{"MERKO.DAT"});

  EndProgram(session);
}

// Another program holds the task file locked, as `flock MERKO.DAT sleep 600` would: F2, F3 and
// F4 say so in the status line within half a second, and ESC gives up at once; the file is
// unchanged, and F7 shows the system. The give-up without a key after 10 s is the same way back,
// and tests/store/busy_file_wait_test.cpp pins it on the scripted terminal's clock.
struct BusyCase {
  const char* What;
  PtyKey Key;
  const char* Prompt;
  const char* Answer;
};

void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.What; }

class BusyTaskFile : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BusyTaskFile, IsWaitedForWithinBounds) {
  constexpr std::string_view kBusy = "Aufgabendatei belegt, bitte warten ... (ESC bricht ab)";
  constexpr std::string_view kNothingChanged = "Aufgabendatei belegt, nichts geändert !";
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  const BusyCase& c = GetParam();
  PtySession session;
  const std::string tasks = Record(1, "Erste") + Record(2, "Zweite");
  session.WriteFile("MERKO.DAT", tasks);
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_NO_FATAL_FAILURE(TypeSystem(session, {{"1", "2", "3"}, {"4", "5", "6"}}));
  ASSERT_TRUE(WaitForKeyLine(session));
  const int holder = open(session.Path("MERKO.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);

  session.Press(c.Key);
  ASSERT_TRUE(session.WaitForText(25, c.Prompt)) << session.ScreenText();
  const auto asked = Clock::now();
  session.Type(c.Answer);
  ASSERT_TRUE(session.WaitForText(25, kBusy, 0, 500)) << session.ScreenText();
  EXPECT_LT(Clock::now() - asked, milliseconds(500));
  ASSERT_TRUE(session.Settle(50));
  session.Press(PtyKey::Escape);
  const auto escaped = Clock::now();
  ASSERT_TRUE(session.WaitForText(25, kNothingChanged, 0, 500)) << session.ScreenText();
  EXPECT_LT(Clock::now() - escaped, milliseconds(500));
  ASSERT_TRUE(WaitForKeyLine(session));
  EXPECT_EQ(session.ReadFile("MERKO.DAT"), tasks);
  EXPECT_EQ(session.Files(), std::vector<std::string>{"MERKO.DAT"});
  close(holder);

  session.Press(PtyKey::F7);
  ASSERT_TRUE(session.WaitForText(5, "Das lineare Gleichungssystem lautet:"))
      << session.ScreenText();
  EXPECT_EQ(session.RowText(9, 2, 30), "      1   1.00   2.00   3.00 ") << session.ScreenText();
  EXPECT_EQ(session.RowText(10, 2, 30), "      2   4.00   5.00   6.00 ") << session.ScreenText();
  EndProgram(session);
}

INSTANTIATE_TEST_SUITE_P(Commands, BusyTaskFile,
                         ::testing::Values(BusyCase{"SaveEscape", PtyKey::F2,
                                                    " LGS speichern -> Bezeichnung: ", "Titel\r"},
                                           BusyCase{"ListEscape", PtyKey::F3, "Abbruch?", "n"},
                                           BusyCase{"DeleteEscape", PtyKey::F4,
                                                    "Welche Aufgabe löschen ? (0-keine)", "1\r"}),
                         [](const auto& info) { return std::string(info.param.What); });

}  // namespace
}  // namespace merko::testing
