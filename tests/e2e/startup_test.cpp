// The program as a user meets it: started in a terminal, its first screen, the task file it
// prepares, the terminal sizes it copes with, and the ways it ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "support/pty_session.h"
#include "support/type_system.h"

namespace merko::testing {
namespace {

// Ends the program through the menu and checks that it leaves a usable terminal behind.
void EndThroughMenu(PtySession& session) {
  ASSERT_NO_FATAL_FAILURE(EndProgram(session));
  ExpectTerminalRestored(session);
}

TEST(StartupScreen, ShowsFrameTitleAndKeyLine) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_TRUE(session.Settle());
  ExpectStartupScreen(session);
  EXPECT_EQ(BellCount(session), 0);
}

TEST(StartupScreen, LargerTerminalShowsScreenAtTopLeft) {
  PtySession session(PtyOptions().WithWindow(100, 30));
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_TRUE(session.Settle());
  ExpectStartupScreen(session);
  for (int row = 1; row <= 30; ++row) {
    int from = row <= 25 ? 81 : 1;
    EXPECT_EQ(session.RowText(row, from, 100), Blanks(100 - from + 1)) << "row " << row;
  }
  EndThroughMenu(session);
}

// The text of the whole screen, without row numbers, for looking up a note.
std::string AllText(const PtySession& session) {
  std::string text;
  for (int row = 1; row <= session.Rows(); ++row) text += session.RowText(row) + "\n";
  return text;
}

// The note that asks for 80 x 25 stands where the menu was.
bool SizeNoteShown(const PtySession& session) {
  const std::string text = AllText(session);
  return text.find("80 x 25") != std::string::npos && text.find("F1-Hilf") == std::string::npos;
}

// Brings the window back to 80x25: the whole first screen is drawn again.
void EnlargeToTheStartupScreen(PtySession& session) {
  session.Resize(80, 25);
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.Settle());
  ExpectStartupScreen(session);
}

TEST(StartupScreen, SmallTerminalShowsNoteUntilEnlarged) {
  struct Size {
    int Columns;
    int Rows;
  };
  for (Size size : {Size{60, 20}, Size{79, 25}, Size{80, 24}}) {
    SCOPED_TRACE(std::to_string(size.Columns) + "x" + std::to_string(size.Rows));
    PtySession session(PtyOptions().WithWindow(size.Columns, size.Rows));
    ASSERT_TRUE(session.Start());
    // The note asks for the size the screen needs.
    ASSERT_TRUE(session.WaitFor([&] {
      std::string text = AllText(session);
      return text.find("80") != std::string::npos && text.find("25") != std::string::npos;
    })) << session.ScreenText();
    ASSERT_TRUE(session.Settle());
    EXPECT_EQ(AllText(session).find("MERKO"), std::string::npos) << session.ScreenText();
    EXPECT_EQ(AllText(session).find("F1-Hilf"), std::string::npos) << session.ScreenText();

    ASSERT_NO_FATAL_FAILURE(EnlargeToTheStartupScreen(session));
    EndThroughMenu(session);
  }
}

TEST(StartupScreen, ShrinkingAndEnlargingAgainRedrawsTheScreen) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  session.Resize(70, 20);
  ASSERT_TRUE(session.WaitFor([&] {
    return AllText(session).find("F1-Hilf") == std::string::npos;
  })) << session.ScreenText();
  ASSERT_NO_FATAL_FAILURE(EnlargeToTheStartupScreen(session));
  EndThroughMenu(session);
}

// A resize while no key is awaited (here during the 1.5 s of a message) is not lost: the window
// too small shows the note once the message is over, and a window back at its size before the
// message has ended gets every cell drawn again.
TEST(StartupScreen, ResizeDuringAMessageIsTakenAfterIt) {
  for (bool backBeforeTheEnd : {false, true}) {
    SCOPED_TRACE(backBeforeTheEnd ? "back to 80x25 during the message" : "left at 70x20");
    PtySession session;
    ASSERT_TRUE(StartToMenu(session));
    session.Type("z");
    ASSERT_TRUE(session.WaitForText(25, kNoMatrix)) << session.ScreenText();
    session.Resize(70, 20);
    if (backBeforeTheEnd) {
      ASSERT_TRUE(session.Settle(100));
    } else {
      ASSERT_TRUE(session.WaitFor([&] { return SizeNoteShown(session); })) << session.ScreenText();
    }
    ASSERT_NO_FATAL_FAILURE(EnlargeToTheStartupScreen(session));
    EndThroughMenu(session);
  }
}

// What the start leaves in the directory, and what stands in the file afterwards.
struct TaskFileCase {
  const char* Name;
  const char* Existing;  // name of a file placed before the start, or nullptr
  std::string Contents;  // its bytes
  const char* Expected;  // the one file in the directory afterwards
};

std::string SampleRecords() {
  // Two whole records of arbitrary bytes (including 0 and 26) and a stray tail: the start must
  // neither read nor repair any of it.
  std::string bytes;
  for (int i = 0; i < 2 * 694 + 17; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) % 256));
  bytes[0] = 0;
  bytes[1] = 26;
  return bytes;
}

class TaskFileAtStart : public ::testing::TestWithParam<TaskFileCase> {};

TEST_P(TaskFileAtStart, IsCreatedEmptyOrLeftAsItIs) {
  const TaskFileCase& c = GetParam();
  PtySession session;
  if (c.Existing != nullptr) session.WriteFile(c.Existing, c.Contents);
  ASSERT_TRUE(StartToMenu(session));

  EXPECT_EQ(session.Files(), std::vector<std::string>{c.Expected});
  EXPECT_EQ(session.ReadFile(c.Expected), c.Contents);

  EndThroughMenu(session);
  EXPECT_EQ(session.Files(), std::vector<std::string>{c.Expected});
  EXPECT_EQ(session.ReadFile(c.Expected), c.Contents);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, TaskFileAtStart,
    ::testing::Values(TaskFileCase{"Missing", nullptr, "", "MERKO.DAT"},
                      TaskFileCase{"ExistingEmpty", "MERKO.DAT", "", "MERKO.DAT"},
                      TaskFileCase{"ExistingRecords", "MERKO.DAT", SampleRecords(), "MERKO.DAT"},
                      TaskFileCase{"LowerCaseName", "merko.dat", SampleRecords(), "merko.dat"},
                      TaskFileCase{"MixedCaseName", "Merko.Dat", "x", "Merko.Dat"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Every signal that ends the program from outside gives the terminal back, and then ends it by
// that very signal, so that its parent sees it killed (a shell loop around it stops at Ctrl-C).
struct WayOut {
  const char* Name;
  int Signal;         // sent with kill, or 0
  const char* Bytes;  // typed instead, when Signal is 0
  int KilledBy;
};

class WayOutOfTheProgram : public ::testing::TestWithParam<WayOut> {};

TEST_P(WayOutOfTheProgram, RestoresTheTerminalAndDiesByTheSignal) {
  const WayOut& way = GetParam();
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  if (way.Signal != 0) {
    session.Signal(way.Signal);
  } else {
    session.Type(way.Bytes);
  }
  ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
  ExpectTerminalRestored(session);
  EXPECT_EQ(session.OutputAfterAltScreen().find("Runtime error"), std::string::npos);
  EXPECT_EQ(session.TermSignal(), way.KilledBy);
  EXPECT_EQ(session.ExitCode(), -1);
}

INSTANTIATE_TEST_SUITE_P(E2e, WayOutOfTheProgram,
                         ::testing::Values(WayOut{"SigTerm", SIGTERM, nullptr, SIGTERM},
                                           WayOut{"SigInt", SIGINT, nullptr, SIGINT},
                                           WayOut{"SigHup", SIGHUP, nullptr, SIGHUP},
                                           WayOut{"CtrlC", 0, "\x03", SIGINT}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Ctrl-C and then Ctrl-Z within microseconds: the suspension lands while the end gives the
// terminal back, and must not take it again. The race is won or lost in a few microseconds, so
// the stop signal follows the interrupt after a gap that sweeps that range, many times over; the
// gap is the attack's timing, not a wait for the program.
TEST(WayOutOfTheProgram, CtrlCThenCtrlZAlwaysRestoresTheTerminal) {
  for (int attempt = 0; attempt < 60; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    PtySession session;
    ASSERT_TRUE(StartToMenu(session));
    if (attempt % 3 == 0) {
      session.SendBytes("\x03\x1a");
    } else {
      const auto gap = std::chrono::microseconds(attempt % 30 * 4);
      session.Signal(SIGINT);
      const auto sent = std::chrono::steady_clock::now();
      while (std::chrono::steady_clock::now() - sent < gap) {
      }
      session.Signal(SIGTSTP);
    }
    ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();
    EXPECT_EQ(session.TermSignal(), SIGINT);
    ExpectTerminalRestored(session);
    if (HasFailure()) break;
  }
}

// A suspension (Ctrl-Z, or a stop signal) gives the terminal back; when the program goes on it
// takes the terminal again, draws every cell anew and still reads its keys.
TEST(Suspension, ResumesWithTheScreenRedrawnAndKeysStillRead) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  session.Press(PtyKey::F1);
  ASSERT_TRUE(session.WaitForText(4, " MERKO - Algorithmus", 2)) << session.ScreenText();
  ASSERT_TRUE(session.Settle());
  const std::string before = session.ScreenText();
  session.Signal(SIGTSTP);
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.Settle());
  ASSERT_FALSE(session.Exited()) << "the program ended on resumption";
  EXPECT_EQ(session.ScreenText(), before);
  session.Type("r");
  EXPECT_TRUE(session.WaitForText(25, kNoMatrix)) << session.ScreenText();
}

// An interactive shell in the terminal, where the program is started as a job.
PtyOptions ShellOptions() {
  PtyOptions options;
  options.Binary = "/bin/bash";
  options.Arguments = {"--norc", "--noprofile", "-i"};
  options.Environment.emplace_back("PS1", "$ ");
  return options;
}

// Starts the shell and in it the program, up to its menu.
::testing::AssertionResult StartFromShell(PtySession& session) {
  if (!session.Start()) return ::testing::AssertionFailure() << "the shell did not start";
  if (!session.Settle()) return ::testing::AssertionFailure() << "the shell did not settle";
  session.Type(std::string(MERKO_BINARY) + "\r");
  return WaitForKeyLine(session);
}

// Ctrl-Z: the program stops and the shell has its terminal back.
::testing::AssertionResult SuspendToShell(PtySession& session) {
  session.Ctrl('Z');
  if (session.WaitFor([&] { return !session.AltScreenActive(); }) && session.Settle()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the shell did not get the terminal back:\n"
                                       << session.ScreenText();
}

// Suspended from a shell, the program does not see the window change: the shell has the
// terminal meanwhile. Back with fg, it finds the window too small and shows the note.
TEST(Suspension, AWindowMadeTooSmallMeanwhileShowsTheNoteOnResumption) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash to suspend the program from";
  PtySession session(ShellOptions());
  ASSERT_TRUE(StartFromShell(session));
  ASSERT_TRUE(SuspendToShell(session));
  session.Resize(70, 20);
  ASSERT_TRUE(session.Settle());
  session.Type("fg\r");
  ASSERT_TRUE(session.WaitFor([&] { return session.AltScreenActive() && SizeNoteShown(session); }))
      << session.ScreenText();
  ASSERT_NO_FATAL_FAILURE(EnlargeToTheStartupScreen(session));
}

// The whole screen as the terminal shows it: every row's text and every cell's attribute.
struct ScreenImage {
  std::vector<std::string> Rows;
  std::vector<std::vector<int>> Attributes;
  bool operator==(const ScreenImage&) const = default;
};

ScreenImage ImageOf(const PtySession& session, int rows = 25) {
  ScreenImage image;
  for (int row = 1; row <= rows; ++row) {
    image.Rows.push_back(session.RowText(row, 1, 80));
    image.Attributes.push_back(session.RowAttributes(row, 1, 80));
  }
  return image;
}

// Ctrl-Z while the program waits out a message or a tone, then fg: the screen is back at once,
// rows 1 to 25 in their colours, not only at the next key; the wait then runs its course.
TEST(Suspension, DuringAMessageTheWholeScreenComesBackAtOnce) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash to suspend the program from";
  PtySession session(ShellOptions());
  ASSERT_TRUE(StartFromShell(session));
  ASSERT_TRUE(session.Settle());
  const ScreenImage menu = ImageOf(session);
  session.Type("z");
  ASSERT_TRUE(session.WaitForText(25, kNoMatrix)) << session.ScreenText();
  ASSERT_TRUE(session.Settle(50));
  const ScreenImage message = ImageOf(session);
  ASSERT_TRUE(SuspendToShell(session));
  session.Type("fg\r");
  // The message's 1.5 s are taken up again where the suspension cut them.
  EXPECT_TRUE(session.WaitFor([&] {
    return session.AltScreenActive() && ImageOf(session) == message;
  })) << session.ScreenText();
  EXPECT_TRUE(session.WaitFor([&] { return ImageOf(session) == menu; })) << session.ScreenText();
}

TEST(Suspension, DuringTheToneOfACompleteMatrixTheWholeScreenComesBackAtOnce) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash to suspend the program from";
  const std::vector<std::vector<std::string>> rows = {{"1", "2", "3"}, {"4", "5", "6"}};
  // The screen the entry ends with, from a run without a suspension: rows 1 to 24, and with the
  // key line.
  ScreenImage workArea;
  ScreenImage entered;
  {
    PtySession session;
    ASSERT_TRUE(StartToMenu(session));
    ASSERT_NO_FATAL_FAILURE(TypeSystem(session, rows));
    ASSERT_TRUE(session.Settle());
    workArea = ImageOf(session, 24);
    entered = ImageOf(session);
  }
  PtySession session(ShellOptions());
  ASSERT_TRUE(StartFromShell(session));
  ASSERT_NO_FATAL_FAILURE(BeginSystem(session, "2"));
  const int bells = BellCount(session);
  for (int k = 0; k < 6; ++k) {
    ASSERT_TRUE(WaitForCursor(session, FieldColumn(k % 3 + 1), FieldRow(k / 3 + 1)));
    session.Type(rows[static_cast<std::size_t>(k / 3)][static_cast<std::size_t>(k % 3)] + "\r");
  }
  // The tone rings as the last value is taken; the program then waits for it to end.
  ASSERT_TRUE(session.WaitFor([&] { return BellCount(session) > bells; })) << session.ScreenText();
  ASSERT_TRUE(SuspendToShell(session));
  session.Type("fg\r");
  ASSERT_TRUE(session.WaitFor([&] { return session.AltScreenActive(); })) << session.ScreenText();
  EXPECT_TRUE(session.WaitFor([&] { return ImageOf(session, 24) == workArea; }))
      << session.ScreenText();
  EXPECT_TRUE(session.WaitFor([&] { return ImageOf(session) == entered; })) << session.ScreenText();
}

}  // namespace
}  // namespace merko::testing
