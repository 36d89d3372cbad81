// The program started from a shell with arguments, or without a terminal: it answers and ends
// before it takes the screen, and it leaves no task file behind.

#include "shell/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "support/pty_session.h"

namespace merko::testing {
namespace {

// What the terminal received, with the line discipline's "\r\n" read back as "\n".
std::string TerminalText(const PtySession& session) {
  std::string text;
  for (char c : session.RawOutput()) {
    if (c != '\r') text += c;
  }
  return text;
}

struct ShellStart {
  const char* Name;
  std::vector<std::string> Arguments;
  // Either flag puts a pipe in place of the terminal on that stream. Started without arguments,
  // the program refuses both kinds of pipe.
  bool InputFromPipe;
  bool OutputToPipe;
  int Status;
  std::string Output;       // on standard output, wherever that goes
  std::string ErrorOutput;  // on standard error, always a pipe here
};

// A failure names the case, not its bytes.
void PrintTo(const ShellStart& c, std::ostream* out) { *out << c.Name; }

// A usage error is one line naming the fault, and one pointing to the usage text.
const std::string kHint = "Hilfe: merko --help\n";
const std::string kUnknownX =
    "merko: unbekanntes Argument / unknown argument: \"--frobnicate\"\n" + kHint;

class StartFromShell : public ::testing::TestWithParam<ShellStart> {};

TEST_P(StartFromShell, AnswersWithoutScreenOrTaskFile) {
  const ShellStart& c = GetParam();
  // Standard error gets its own pipe so that messages cannot mix with the terminal's output.
  PtySession session(PtyOptions()
                         .WithArguments(c.Arguments)
                         .WithPipes(c.InputFromPipe, c.OutputToPipe, /*errorOutput=*/true));
  ASSERT_TRUE(session.Start());
  // The exit code and the complete output are there only after the program has ended.
  ASSERT_TRUE(session.WaitForExit()) << session.ScreenText();

  EXPECT_EQ(session.ExitCode(), c.Status);
  // One expected text serves both ways, since TerminalText has dropped the carriage returns that a
  // pipe does not add.
  EXPECT_EQ(c.OutputToPipe ? session.PipedOutput() : TerminalText(session), c.Output);
  if (c.OutputToPipe) {
    EXPECT_EQ(session.RawOutput(), "") << "the terminal was written to";
  }
  EXPECT_EQ(session.PipedErrorOutput(), c.ErrorOutput);
  // Terminal control sequences start with an ESC byte, so finding none shows that no screen was
  // drawn.
  EXPECT_EQ(session.RawOutput().find('\x1b'), std::string::npos) << "the screen was taken";
  EXPECT_EQ(session.Files(), std::vector<std::string>{});
}

// Takes the expected usage from the program's own text, so the cases check where it goes and with
// what status, not its wording.
std::string Usage() { return std::string(UsageText()); }

INSTANTIATE_TEST_SUITE_P(
    E2e, StartFromShell,
    ::testing::Values(
        ShellStart{"Help", {"--help"}, false, false, 0, Usage(), ""},
        ShellStart{"HelpShort", {"-h"}, false, false, 0, Usage(), ""},
        ShellStart{"HelpIntoFile", {"--help"}, false, true, 0, Usage(), ""},
        ShellStart{"Version", {"--version"}, false, false, 0, "merko " MERKO_VERSION "\n", ""},
        ShellStart{"VersionShort", {"-V"}, false, true, 0, "merko " MERKO_VERSION "\n", ""},
        ShellStart{"Unknown", {"--frobnicate"}, false, false, 2, "", kUnknownX},
        ShellStart{"GivenTwice",
                   {"--solve", "--trace", "--trace"},
                   true,
                   true,
                   2,
                   "",
                   "merko: doppelt angegeben / given twice: \"--trace\"\n" + kHint},
        ShellStart{"OutputPipe",
                   {},
                   false,
                   true,
                   2,
                   "",
                   "merko: Standardausgabe ist kein Terminal (standard output is not a "
                   "terminal)\n"},
        // The text options need no terminal and create no task file; only an import does.
        ShellStart{"ListWithoutTaskFile",
                   {"--list"},
                   false,
                   false,
                   1,
                   "",
                   "merko: MERKO.DAT: Lesen nicht möglich (Fehler 2: Datei nicht gefunden) "
                   "(cannot read, error 2: file not found)\n"},
        ShellStart{"ExportWithoutTaskFile",
                   {"--export"},
                   true,
                   true,
                   1,
                   "",
                   "merko: MERKO.DAT: Lesen nicht möglich (Fehler 2: Datei nicht gefunden) "
                   "(cannot read, error 2: file not found)\n"},
        ShellStart{"ImportWithoutText",
                   {"--import"},
                   false,
                   false,
                   2,
                   "",
                   "merko: Textdatei fehlt / a text file is missing after: \"--import\"\n" + kHint},
        ShellStart{"ImportOfNoText",
                   {"--import", "fehlt.txt"},
                   false,
                   true,
                   1,
                   "",
                   "merko: fehlt.txt: Lesen nicht möglich (Fehler 2: Datei nicht gefunden) "
                   "(cannot read, error 2: file not found)\n"},
        ShellStart{"SolveOfNoText",
                   {"--solve", "fehlt.txt", "--decimals", "2"},
                   false,
                   true,
                   1,
                   "",
                   "merko: fehlt.txt: Lesen nicht möglich (Fehler 2: Datei nicht gefunden) "
                   "(cannot read, error 2: file not found)\n"},
        ShellStart{"InputPipe",
                   {},
                   true,
                   false,
                   2,
                   "",
                   "merko: Standardeingabe ist kein Terminal (standard input is not a "
                   "terminal)\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// "--" ends the options: with nothing after it the program starts as without an argument.
TEST(StartFromShellEndOfOptions, StartsTheProgram) {
  PtySession session(PtyOptions().WithArguments({"--"}));
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_TRUE(session.Settle());
  ExpectStartupScreen(session);
  // A fatal failure in a helper ends just the helper; the macro passes it on to this test.
  ASSERT_NO_FATAL_FAILURE(EndProgram(session));
}

// An option's text that cannot be written (standard output a full device) is reported, not taken
// for a success.
TEST(StartFromShellOutput, AFullOutputIsAFailure) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    int errorPipe[2];
    ASSERT_EQ(pipe(errorPipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves by execl or _exit, so the copied test program does not run its exit
    // handlers or flush its buffers a second time.
    if (child == 0) {
      // Opening /dev/full works, but a write to it fails as on a full device. The statuses 99 and
      // 98 tell a failed open from a failed execl.
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0) _exit(99);
      dup2(full, STDOUT_FILENO);
      dup2(errorPipe[1], STDERR_FILENO);
      execl(MERKO_BINARY, MERKO_BINARY, option, static_cast<char*>(nullptr));
      _exit(98);
    }
    // The parent's copy of the write end must be closed, or the read below would never see the end
    // of the pipe.
    close(errorPipe[1]);
    std::string errorOutput;
    char buffer[256];
    // Reading to the end before waitpid keeps a child with much output from blocking on a full
    // pipe while the parent waits for it.
    for (ssize_t got; (got = read(errorPipe[0], buffer, sizeof buffer)) > 0;) {
      errorOutput.append(buffer, static_cast<std::size_t>(got));
    }
    close(errorPipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, not after a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kOutputFailedStatus);
    EXPECT_EQ(errorOutput, "merko: Ausgabe nicht möglich (cannot write standard output)\n");
  }
}

}  // namespace
}  // namespace merko::testing
