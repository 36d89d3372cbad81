// The text form as a script writes it, through the real program and a real shell: the one-liners
// of pipes, printf and cat that a person tries first, each a row with what it prints.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace merko::testing {
namespace {

struct ShellRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// `line` run by /bin/sh in the current directory, with `merko` on the PATH and standard input
// empty, as typed at a shell prompt; its output and error through pipes.
ShellRun RunShell(const std::string& line, const std::filesystem::path& bin) {
  ShellRun run;
  std::array<int, 2> out{-1, -1};
  std::array<int, 2> err{-1, -1};
  if (pipe2(out.data(), O_CLOEXEC) != 0 || pipe2(err.data(), O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe";
    return run;
  }
  const char* path = std::getenv("PATH");
  const std::string searched = bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
  const pid_t child = fork();
  if (child == 0) {
    const int none = open("/dev/null", O_RDONLY);
    if (none < 0 || dup2(none, STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 ||
        dup2(err[1], STDERR_FILENO) < 0 || setenv("PATH", searched.c_str(), 1) != 0) {
      _exit(126);
    }
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  std::array<pollfd, 2> fds{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
  std::array<std::string*, 2> texts{&run.Out, &run.Err};
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(TestTime(30000));
  for (int open = 2; open > 0;) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "the shell line did not end: " << line;
      kill(child, SIGKILL);
      break;
    }
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[k]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.Status = WEXITSTATUS(status);
  }
  return run;
}

// The two tasks every row finds in MERKO.DAT, stored by the program's own import.
constexpr const char* kStored =
    "printf 'Titel: Beispiel\\n2; 1; 3\\n1; 3; 5\\n\\nTitel: Drei Ebenen\\n1;1;1;6\\n1;2;3;14\\n"
    "1;-1;2;5\\n' | merko --import -";

const std::string kExported =
    "Titel: Beispiel\n2; 1; 3\n1; 3; 5\n\nTitel: Drei Ebenen\n1; 1; 1; 6\n1; 2; 3; 14\n"
    "1; -1; 2; 5\n\n";

// The heading every report of --solve begins with.
constexpr const char* kReportHeading = "    Lösung linearer Gleichungssysteme\n";

constexpr const char* kOneValue =
    "1 Wert: eine Gleichung hat 2 bis 9 Koeffizienten und die rechte Seite, getrennt durch ; (1 "
    "value: an equation has 2 to 9 coefficients and the right-hand side, separated by ;); Werte "
    "werden mit ; getrennt (values are separated by ;)\n";

struct OneLiner {
  const char* Name;
  std::string Line;
  int Status;
  std::vector<std::string> OutHolds;  // each in the output, in this order
  std::string Err;
  std::optional<std::string> Out;  // the whole output, where it is short enough to state
};

void PrintTo(const OneLiner& c, std::ostream* out) { *out << c.Name; }

class OneLinerTest : public ::testing::TestWithParam<OneLiner> {};

TEST_P(OneLinerTest, DoesWhatItSays) {
  const OneLiner& c = GetParam();
  TempDir directory;
  const std::filesystem::path bin = directory.Path() / "bin";
  std::filesystem::create_directory(bin);
  std::filesystem::create_symlink(MERKO_BINARY, bin / "merko");
  const ShellRun stored = RunShell(kStored, bin);
  ASSERT_EQ(stored.Status, 0) << stored.Err;
  const ShellRun run = RunShell(c.Line, bin);
  EXPECT_EQ(run.Status, c.Status) << run.Err;
  EXPECT_EQ(run.Err, c.Err);
  if (c.Out) {
    EXPECT_EQ(run.Out, *c.Out);
  }
  std::size_t at = 0;
  for (const std::string& piece : c.OutHolds) {
    const std::size_t found = run.Out.find(piece, at);
    EXPECT_NE(found, std::string::npos) << "not in the output: " << piece << "\n" << run.Out;
    if (found != std::string::npos) at = found + piece.size();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OneLinerTest,
    ::testing::Values(
        // Equations alone are a system; here x1 = -1, x2 = 2.
        OneLiner{"SolveEquationsAlone",
                 "printf '1;2;3\\n4;5;6\\n' | merko --solve",
                 0,
                 {kReportHeading, "   1.00   2.00  │   3.00\n   4.00   5.00  │   6.00\n",
                  "│  -1.000000 │\n      x =  │   2.000000 │\n"},
                 "",
                 std::nullopt},
        // Every system of an export ends with its blank line: two exports joined are one text,
        // and the import stores each system.
        OneLiner{"ImportTwoExportsJoinedByCat",
                 "merko --export > a.txt && merko --export > b.txt && mkdir neu && cd neu && "
                 "cat ../a.txt ../b.txt | merko --import - && merko --list && merko --export",
                 0,
                 {},
                 "",
                 "    1  Beispiel                          2\n"
                 "    2  Drei Ebenen                       3\n"
                 "    3  Beispiel                          2\n"
                 "    4  Drei Ebenen                       3\n" +
                     kExported + kExported},
        OneLiner{
            "ExportThenATitledSystem",
            "(merko --export; printf 'Titel: x\\n1;2;3\\n4;5;6\\n') | merko --solve",
            0,
            {kReportHeading, "   2.00   1.00  │   3.00\n", kReportHeading,
             "   1.00   1.00   1.00  │   6.00\n", kReportHeading, "   1.00   2.00  │   3.00\n"},
            "",
            std::nullopt},
        OneLiner{"ExportThenEquationsAlone",
                 "(merko --export; printf '1;2;3\\n4;5;6\\n') | merko --solve",
                 0,
                 {kReportHeading, kReportHeading, kReportHeading, "   1.00   2.00  │   3.00\n"},
                 "",
                 std::nullopt},
        // A title right after a system's last equation begins the next one.
        OneLiner{
            "SystemsWithoutBlankLines",
            "printf 'Titel: a\\n1;2;3\\n4;5;6\\nTitel: b\\n2;1;3\\n1;3;5\\n' | merko --import - "
            "&& merko --list",
            0,
            {},
            "",
            "    1  Beispiel                          2\n"
            "    2  Drei Ebenen                       3\n"
            "    3  a                                 2\n"
            "    4  b                                 2\n"},
        // Imported, a system without a title has an empty one.
        OneLiner{"ImportEquationsAlone",
                 "printf '2;1;3\\n1;3;5\\n' | merko --import - && merko --list && merko --export | "
                 "tail -n 4",
                 0,
                 {},
                 "",
                 "    1  Beispiel                          2\n"
                 "    2  Drei Ebenen                       3\n"
                 "    3                                    2\n"
                 "Titel: \n2; 1; 3\n1; 3; 5\n\n"},
        // Tabs are blanks, around the separators and inside a value.
        OneLiner{"TabsAsBlanks",
                 "printf '1\\t000 ;\\t2\\t; 3\\n4;\\t5;6\\n' | merko --solve",
                 0,
                 {kReportHeading, "1000.00   2.00  │   3.00\n   4.00   5.00  │   6.00\n"},
                 "",
                 std::nullopt},
        OneLiner{"TrailingSeparator",
                 "printf '1;2;3;\\n4;5;6;\\n' | merko --solve",
                 1,
                 {},
                 "-:1: Wert 4 fehlt (value 4 is missing)\n",
                 ""},
        OneLiner{"EmptyValueInAFile",
                 "printf 'Titel: x\\n1;;3\\n4;5;6\\n' > t.txt && merko --import t.txt",
                 1,
                 {},
                 "t.txt:2: Wert 2 fehlt (value 2 is missing)\n",
                 ""},
        // Blanks for separators: one value, 213, and the hint.
        OneLiner{"BlanksForSeparators",
                 "printf '2 1 3\\n1 3 5\\n' | merko --solve",
                 1,
                 {},
                 std::string("-:1: ") + kOneValue,
                 ""},
        OneLiner{"TabsForSeparators",
                 "printf '1;2;3\\n4\\t5\\t6\\n' | merko --solve",
                 1,
                 {},
                 "-:2: 1 Wert statt 3 (1 value instead of 3); Werte werden mit ; getrennt (values "
                 "are separated by ;)\n",
                 ""},
        // Values right after a complete system are one equation too many: the system before is
        // solved, the line reported.
        OneLiner{"EquationTooManyAfterEquationsAlone",
                 "printf '1;2;3\\n4;5;6\\n7;8;9\\n' | merko --solve",
                 1,
                 {kReportHeading, "      x =  │   2.000000 │\n"},
                 "-:3: Gleichung zu viel: das System hat 2 Variable, also 2 Gleichungen (one "
                 "equation too many: the system has 2 variables, so 2 equations)\n",
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace merko::testing
