// The end-to-end fixture itself: every later check of colours, files and the restored terminal
// trusts what it reads back, so it is tried here against a stand-in program whose output is known.

#include "support/pty_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace merko::testing {
namespace {

TEST(ConsoleAttributeOfCell, UndoesTheColourOrderSwap) {
  struct Case {
    int Foreground;
    int Background;
    bool Blink;
    int Attribute;
  };
  // ANSI order: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
  const Case cases[] = {
      {7, 0, false, 7},      // light grey on black: the start-up colour
      {8, 7, false, 120},    // dark grey on light grey: status line and title bar
      {4, 0, false, 1},      // blue
      {1, 0, false, 4},      // red
      {6, 0, false, 3},      // cyan
      {3, 0, false, 6},      // brown
      {2, 5, false, 0x52},   // green on magenta
      {12, 0, false, 9},     // light blue
      {9, 0, false, 12},     // light red
      {15, 4, false, 0x1F},  // white on blue
      {0, 7, true, 240},     // black on light grey, blinking
      {11, 3, true, 0xEE},   // yellow on brown, blinking
  };
  for (const Case& c : cases) {
    TermCell cell;
    cell.Foreground = c.Foreground;
    cell.Background = c.Background;
    cell.Blink = c.Blink;
    EXPECT_EQ(ConsoleAttribute(cell), c.Attribute)
        << "fg " << c.Foreground << ", bg " << c.Background << ", blink " << c.Blink;
  }
}

TEST(ConsoleAttributeOfCell, RefusesWhatNoAttributeGives) {
  auto cell = [](int fg, int bg, bool reverse) {
    TermCell c;
    c.Foreground = fg;
    c.Background = bg;
    c.Reverse = reverse;
    return c;
  };
  EXPECT_EQ(ConsoleAttribute(cell(-1, 0, false)), -1);  // default foreground
  EXPECT_EQ(ConsoleAttribute(cell(7, -1, false)), -1);  // default background
  EXPECT_EQ(ConsoleAttribute(cell(-2, 0, false)), -1);  // RGB
  EXPECT_EQ(ConsoleAttribute(cell(16, 0, false)), -1);  // beyond the 16 colours
  EXPECT_EQ(ConsoleAttribute(cell(7, 8, false)), -1);   // bright background
  EXPECT_EQ(ConsoleAttribute(cell(7, 0, true)), -1);    // reverse video
}

// A stand-in for the program: a shell script placed in the session's directory.
void PlaceScript(PtySession& session, const std::string& body) {
  session.WriteFile("stand-in.sh", "#!/bin/sh\n" + body);
  chmod(session.Path("stand-in.sh").c_str(), 0755);
}

TEST(PtySessionFixture, ReadsCellsColoursCursorFilesAndWhatFollowsTheAlternateScreen) {
  PtyOptions options = PtyOptions().WithEnvironment("CUPS_SERVER", "/tmp/cups.sock");
  options.Binary = "./stand-in.sh";  // found in the session's directory
  PtySession session(options);
  PlaceScript(session,
              "stty raw -echo\n"
              "printf '\\033[?1049h\\033[H\\033[2J'\n"
              "printf '%s|%s|%s|%s' \"$TERM\" \"$CUPS_SERVER\" \"$LC_ALL\" \"$(cat in.txt)\"\n"
              "printf '\\033[2;3H\\033[34;41;5mÄ\\033[0m\\033[37;40m═\\033[90;47mx'\n"
              "printf '\\033[4;10H'\n"
              "dd bs=1 count=1 of=key.txt 2>/dev/null\n"
              "stty sane\n"  // the line discipline turns the line end into \r\n again
              "printf '\\033[?1049lRuntime error 101 at 0000:0001.\\n'\n"
              "exit 7\n");
  session.WriteFile("in.txt", "placed");
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitFor([&] { return session.CursorRow() == 4; })) << session.ScreenText();
  ASSERT_TRUE(session.Settle());

  EXPECT_TRUE(session.AltScreenActive());
  EXPECT_EQ(session.RowText(1, 1, 44), "xterm-256color|/tmp/cups.sock|C.UTF-8|placed");
  TermCell umlaut = session.CellAt(3, 2);
  EXPECT_EQ(umlaut.Glyph, "Ä");
  EXPECT_EQ(umlaut.Foreground, 4);
  EXPECT_EQ(umlaut.Background, 1);
  EXPECT_TRUE(umlaut.Blink);
  EXPECT_EQ(session.AttributeAt(3, 2), 0x80 | (4 << 4) | 1);  // blinking blue on red
  EXPECT_EQ(session.RowText(2, 3, 5), "Ä═x");
  EXPECT_EQ(session.RowAttributes(2, 4, 5), (std::vector<int>{7, 120}));
  EXPECT_EQ(session.AttributeAt(1, 3), -1);  // never drawn: the terminal's default colours
  EXPECT_EQ(session.CursorColumn(), 10);
  EXPECT_EQ(session.CursorRow(), 4);
  EXPECT_FALSE(session.LeftAltScreen());

  session.Press(PtyKey::F8);  // the first of its bytes ends the stand-in
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitCode(), 7);
  EXPECT_EQ(session.TermSignal(), 0);
  EXPECT_EQ(session.ReadFile("key.txt"), "\x1b");
  EXPECT_EQ(session.ReadFile("missing.txt"), std::nullopt);
  EXPECT_EQ(session.Files(), (std::vector<std::string>{"in.txt", "key.txt", "stand-in.sh"}));
  EXPECT_TRUE(session.LeftAltScreen());
  EXPECT_FALSE(session.AltScreenActive());
  EXPECT_EQ(session.OutputAfterAltScreen(), "Runtime error 101 at 0000:0001.\r\n");
  EXPECT_EQ(session.RowText(1, 1, 31), "Runtime error 101 at 0000:0001.");
}

TEST(PtySessionFixture, RemovesItsDirectoryAndKillsWhatStillRuns) {
  std::string directory;
  pid_t pid = 0;
  {
    PtyOptions options;
    options.Binary = "./stand-in.sh";
    PtySession session(options);
    PlaceScript(session, "printf ready\nwhile :; do sleep 1; done\n");
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.WaitForText(1, "ready"));
    directory = session.Directory();
    pid = session.Pid();
  }
  EXPECT_FALSE(std::filesystem::exists(directory));
  EXPECT_NE(kill(pid, 0), 0) << "the program outlived its session";
}

}  // namespace
}  // namespace merko::testing
