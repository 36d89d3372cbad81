// Printing through a real print spooler: a private instance of the CUPS scheduler with its own
// configuration in a temporary directory, listening on a unix socket there, and a raw queue whose
// backend appends every job to a file. The program reaches it through the client's standard
// CUPS_SERVER variable.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "support/pty_session.h"

namespace merko::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNotReady = "Drucker nicht bereit ! ";
constexpr std::string_view kPrinterOn = "F9-DR-AN  ESC:End";
constexpr std::string_view kPrinterOff = "F9-DR-AUS ESC:End";
constexpr std::string_view kEndOfJob = "\n<<end of job>>\n";
constexpr std::string_view kTitle = "\r\n    Lösung linearer Gleichungssysteme\r\n";
constexpr const char* kQueue = "merko-test";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, std::string_view text, fs::perms perms) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

// The scheduler, started from its own configuration; Ready() is false, with the reason in
// Problem(), when it cannot be brought up here.
class PrivateSpooler {
 public:
  PrivateSpooler() {
    for (const char* tool :
         {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/sbin/cupsreject", "/usr/bin/lpstat"}) {
      if (access(tool, X_OK) != 0) {
        problem_ = std::string(tool) + " is missing (Debian cups-daemon and cups-client)";
        return;
      }
    }
    char pattern[] = "/tmp/merko-cups-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      problem_ = "no temporary directory";
      return;
    }
    dir_ = pattern;
    // The backend may run as the spooler's own user: it must reach the capture directory.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    for (const char* sub : {"bin", "bin/backend", "spool", "cache", "state", "log", "out"}) {
      fs::create_directories(dir_ / sub);
    }
    fs::permissions(dir_ / "out", fs::perms::all);
    // The server's programs are the system's, plus the capturing backend.
    for (const char* sub : {"daemon", "filter", "notifier", "cgi-bin", "monitor", "driver"}) {
      const fs::path system = fs::path("/usr/lib/cups") / sub;
      if (fs::exists(system)) fs::create_directory_symlink(system, dir_ / "bin" / sub);
    }
    const fs::perms executable = fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec;
    WriteAll(dir_ / "bin/backend/capture",
             "#!/bin/sh\n"
             "# Appends each job to the file named by the device URI, then an end mark.\n"
             "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Job capture\"'; exit 0; fi\n"
             "out=\"${DEVICE_URI#capture:}\"\n"
             "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n"
             "printf '\\n<<end of job>>\\n' >> \"$out\"\n",
             executable);
    const std::string d = dir_.string();
    WriteAll(dir_ / "cups-files.conf",
             "ServerRoot " + d + "\nServerBin " + d + "/bin\nRequestRoot " + d +
                 "/spool\nTempDir " + d + "/spool\nCacheDir " + d + "/cache\nStateDir " + d +
                 "/state\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                 "/log/access_log\nPageLog " + d +
                 "/log/page_log\nDataDir /usr/share/cups\nFileDevice Yes\n",
             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                 fs::perms::others_read);
    WriteAll(dir_ / "cupsd.conf",
             "LogLevel debug\nListen " + Socket() +
                 "\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                 fs::perms::others_read);

    pid_ = fork();
    if (pid_ == 0) {
      const int out = open((d + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      const int in = open("/dev/null", O_RDONLY);
      dup2(in, 0);
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (d + "/cupsd.conf").c_str(), "-s",
            (d + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) {
      problem_ = "fork failed";
      return;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(TestTime(15000));
    // lpstat -r ends with status 0 whether the scheduler runs or not: its words tell.
    while (Output("LC_ALL=C lpstat -r") != "scheduler is running\n") {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        problem_ = "cupsd ended at start: " + ReadAll(dir_ / "log/cupsd.out");
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        problem_ = "cupsd did not answer in time: " + ReadAll(dir_ / "log/cupsd.out");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (Run(std::string("lpadmin -p ") + kQueue + " -E -v capture:" + Captured().string()) != 0 ||
        Run(std::string("lpadmin -d ") + kQueue) != 0) {
      problem_ = "the raw queue could not be set up: " + ReadAll(dir_ / "log/error_log");
      return;
    }
    ready_ = true;
  }

  ~PrivateSpooler() {
    if (pid_ > 0) {
      kill(pid_, SIGCONT);
      kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) != pid_; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (i == 99) {
          kill(pid_, SIGKILL);
          waitpid(pid_, &status, 0);
        }
      }
    }
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  PrivateSpooler(const PrivateSpooler&) = delete;
  PrivateSpooler& operator=(const PrivateSpooler&) = delete;

  [[nodiscard]] bool Ready() const { return ready_; }
  [[nodiscard]] const std::string& Problem() const { return problem_; }
  [[nodiscard]] std::string Socket() const { return (dir_ / "cups.sock").string(); }
  [[nodiscard]] fs::path Captured() const { return dir_ / "out" / "jobs.txt"; }
  [[nodiscard]] std::string Log() const { return ReadAll(dir_ / "log/error_log"); }

  // Stops the scheduler where it stands: its socket still takes connections, but nothing answers.
  void Stall() const { kill(pid_, SIGSTOP); }

  // A client command against this scheduler only; its exit status.
  int Run(const std::string& command) const {
    const std::string line = "CUPS_SERVER=" + Socket() + " " + command + " >/dev/null 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What a client command against this scheduler writes to its standard output.
  std::string Output(const std::string& command) const {
    const std::string line = "CUPS_SERVER=" + Socket() + " " + command + " 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(line.c_str(), "r")) {
      char buffer[256];
      std::size_t n = 0;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
      pclose(pipe);
    }
    return text;
  }

  // Waits until the backend has written a whole job; the jobs captured so far.
  std::string WaitForJob(int deadlineMs = 15000) const {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(TestTime(deadlineMs));
    std::string text;
    while ((text = ReadAll(Captured())).find(kEndOfJob) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
  }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  bool ready_ = false;
  std::string problem_;
};

::testing::AssertionResult WaitForStatus(PtySession& session, std::string_view keyLineEnd) {
  if (session.WaitFor([&] { return session.RowText(25, 63, 79) == keyLineEnd; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the key line does not end in \"" << keyLineEnd << "\"; the screen:\n"
         << session.ScreenText();
}

// Starts the program to its menu and switches the printer on, which the key line then shows.
::testing::AssertionResult StartWithPrinterOn(PtySession& session) {
  if (::testing::AssertionResult started = StartToMenu(session); !started) return started;
  session.Press(PtyKey::F9);
  return WaitForStatus(session, kPrinterOn);
}

// Enters the system and solves it without the single-step trace, up to the question for the
// decimals; the key line ends in keyLineEnd after the entry.
void SolveUpToDecimals(PtySession& session, const std::vector<std::vector<std::string>>& rows,
                       std::string_view keyLineEnd) {
  ASSERT_NO_FATAL_FAILURE(TypeSystem(session, rows));
  ASSERT_TRUE(WaitForStatus(session, keyLineEnd));
  ASSERT_NO_FATAL_FAILURE(PressSolve(session, "n"));
  ASSERT_TRUE(session.WaitForText(25, kDecimals)) << session.ScreenText();
}

// The captured jobs are one job, framed as a solve prints it: the title first, the report's
// closing line end last, and `line` whole among its lines. The report's layout is the report
// test's to check.
void ExpectOneJob(const PrivateSpooler& spooler, const std::string& jobs, std::string_view line) {
  SCOPED_TRACE("the jobs:\n" + jobs + "\nthe spooler's log:\n" + spooler.Log());
  EXPECT_EQ(jobs.find(kTitle), 0u);
  EXPECT_EQ(jobs.find(kTitle, 1), std::string::npos) << "one title only";
  EXPECT_EQ(jobs.find(kEndOfJob), jobs.size() - kEndOfJob.size()) << "one job";
  EXPECT_EQ(jobs.rfind("\r\n" + std::string(kEndOfJob)), jobs.size() - kEndOfJob.size() - 2)
      << "the report's last line ends the job";
  EXPECT_NE(jobs.find("\r\n" + std::string(line) + "\r\n"), std::string::npos)
      << "no line \"" << line << "\"";
}

// The walk-through's system, and the line of x in its report with two decimals.
const std::vector<std::vector<std::string>> kWalkThrough = {{"2", "1", "3"}, {"1", "3", "5"}};
constexpr std::string_view kWalkThroughX = "      x =  │   1.40 │";

// Solves the system with two decimals while the printer is on: the report goes to the spooler.
void SolveToPaper(PtySession& session, const std::vector<std::vector<std::string>>& rows) {
  ASSERT_NO_FATAL_FAILURE(SolveUpToDecimals(session, rows, kPrinterOn));
  session.Type("2\r");
  ASSERT_TRUE(WaitForStatus(session, kPrinterOn));
}

// Each test's own private spooler; the test is skipped where none can be brought up here.
class SpoolerE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!spooler.Ready()) GTEST_SKIP() << "no private print spooler here: " << spooler.Problem();
  }

  // The program's terminal with `server` as its print server.
  static PtyOptions ServedBy(const std::string& server) {
    return PtyOptions{}.WithEnvironment("CUPS_SERVER", server);
  }

  PrivateSpooler spooler;
};

// The program at its menu with the private spooler as its print server and the printer on.
class PrintE2e : public SpoolerE2e {
 protected:
  void SetUp() override {
    SpoolerE2e::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(StartWithPrinterOn(session));
  }

  PtySession session{ServedBy(spooler.Socket())};
};

TEST_F(PrintE2e, TheReportIsPrintedAsOneJobOfTheDefaultQueue) {
  ASSERT_NO_FATAL_FAILURE(SolveToPaper(session, kWalkThrough));
  ExpectOneJob(spooler, spooler.WaitForJob(), kWalkThroughX);
  // On the screen the system is shown as entered; the report went to paper.
  EXPECT_EQ(session.RowText(12, 2, 79), Blanks(78)) << session.ScreenText();

  // Off without asking; on again once the queue refuses jobs: not ready.
  session.Press(PtyKey::F9);
  ASSERT_TRUE(WaitForStatus(session, kPrinterOff));
  ASSERT_EQ(spooler.Run(std::string("cupsreject ") + kQueue), 0);
  session.Press(PtyKey::F9);
  ASSERT_TRUE(session.WaitForText(25, kNotReady)) << session.ScreenText();
  ASSERT_TRUE(WaitForStatus(session, kPrinterOff));

  EndProgram(session);
}

// A solve that leaves the six-byte range shows its message and prints nothing: the title that
// was already written for the job never reaches the spooler.
TEST_F(PrintE2e, AnOverflowingSolveSubmitsNoJob) {
  ASSERT_NO_FATAL_FAILURE(TypeSystem(session, {{"1", "0", "0"}, {"0", "1E-30", "1E30"}}));
  ASSERT_TRUE(WaitForStatus(session, kPrinterOn));
  ASSERT_NO_FATAL_FAILURE(PressSolve(session, "n"));
  ASSERT_TRUE(session.WaitForText(25, "Zahlenbereich überschritten !")) << session.ScreenText();
  ASSERT_TRUE(WaitForStatus(session, kPrinterOn));
  // No report below the system on the screen either.
  for (int row = 12; row <= 24; ++row) {
    EXPECT_EQ(session.RowText(row, 2, 79), Blanks(78)) << "row " << row << "\n"
                                                       << session.ScreenText();
  }
  EXPECT_EQ(spooler.Output("lpstat -W all -o"), "") << "a job was submitted";

  // The next solve is the one job that comes out: had the first been sent, its sheet with the
  // title alone would stand in front.
  ASSERT_NO_FATAL_FAILURE(SolveToPaper(session, kWalkThrough));
  ExpectOneJob(spooler, spooler.WaitForJob(), kWalkThroughX);
  EXPECT_EQ(session.ReadFile("MERKO.DAT"), "") << "the task file is not touched";

  EndProgram(session);
}

TEST_F(PrintE2e, AnIllConditionedSystemIsPrintedWithTheNote) {
  ASSERT_NO_FATAL_FAILURE(SolveToPaper(session, {{"1", "1", "2"}, {"1", "1.000001", "2.000001"}}));

  ExpectOneJob(spooler, spooler.WaitForJob(),
               "      Hinweis: Das LGS ist schlecht konditioniert, die Lösung ist unsicher.");

  EndProgram(session);
}

TEST_F(PrintE2e, AnExactResultIsPrintedWithItsNote) {
  ASSERT_NO_FATAL_FAILURE(
      SolveToPaper(session, {{"1", "1", "2"}, {"1", "1.000000001", "2.000000001"}}));

  const std::string jobs = spooler.WaitForJob();
  ExpectOneJob(spooler, jobs,
               "      Hinweis: 12 Stellen genügen nicht, das Ergebnis ist exakt berechnet.");
  EXPECT_NE(jobs.find("\r\n      x =  │   1.00 │\r\n"), std::string::npos) << jobs;

  EndProgram(session);
}

// The sheet of a captured job as a text file has it: line ends "\n", the bell of the trace's
// row exchange (a sound) left out.
std::string AsTextFile(std::string_view job) {
  std::string text;
  for (std::size_t i = 0; i < job.size(); ++i) {
    if (job[i] == '\a' || (job[i] == '\r' && i + 1 < job.size() && job[i + 1] == '\n')) continue;
    text += job[i];
  }
  return text;
}

// The walk-through's system solved from the shell gives what the printer got from F8, without
// and with the single-step trace.
TEST_F(PrintE2e, TheShellsSolveIsThePrintedReport) {
  ASSERT_NO_FATAL_FAILURE(SolveUpToDecimals(session, kWalkThrough, kPrinterOn));
  session.Type("6\r");
  ASSERT_TRUE(WaitForStatus(session, kPrinterOn));
  const std::string first = spooler.WaitForJob();
  ASSERT_NO_FATAL_FAILURE(PressSolve(session, "j"));
  ASSERT_TRUE(WaitForStatus(session, kPrinterOn));
  std::string jobs;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(TestTime(15000));
  // Until the second job's end mark is written.
  while ((jobs = ReadAll(spooler.Captured())).rfind(kEndOfJob) < first.size() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EndProgram(session);
  ASSERT_EQ(first.find(kEndOfJob), first.size() - kEndOfJob.size()) << first;
  ASSERT_EQ(jobs.rfind(kEndOfJob), jobs.size() - kEndOfJob.size()) << jobs;
  const std::string printed = first.substr(0, first.size() - kEndOfJob.size());
  const std::string traced =
      jobs.substr(first.size(), jobs.size() - first.size() - kEndOfJob.size());

  session.WriteFile("beispiel.txt", "Titel: Beispiel\n2; 1; 3\n1; 3; 5\n");
  struct Case {
    std::vector<std::string> Arguments;
    const std::string& Job;
  };
  const Case cases[] = {{{"--solve", "beispiel.txt"}, printed},
                        {{"--solve", "--trace", "beispiel.txt"}, traced}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments[1]);
    PtySession shell(PtyOptions{}
                         .WithDirectory(session.Directory())
                         .WithArguments(c.Arguments)
                         .WithPipes(true, true, true));
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.WaitForExit());
    EXPECT_EQ(shell.ExitCode(), 0) << shell.PipedErrorOutput();
    // The report follows the line that names its task.
    EXPECT_EQ(shell.PipedOutput(), "Aufgabe: Beispiel\n" + AsTextFile(c.Job));
    EXPECT_NE(shell.PipedOutput().find("      x =  │   1.400000 │\n"), std::string::npos);
  }
}

TEST(NoSpoolerE2e, WithoutAPrintServerThePrinterStaysOff) {
  char pattern[] = "/tmp/merko-nocups-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  {
    PtySession session(
        PtyOptions{}.WithEnvironment("CUPS_SERVER", (dir / "no-server.sock").string()));
    ASSERT_TRUE(StartToMenu(session));
    const int bells = BellCount(session);
    session.Press(PtyKey::F9);
    ASSERT_TRUE(session.WaitForText(25, kNotReady)) << session.ScreenText();
    EXPECT_EQ(session.RowText(25, 29, 51), kNotReady);
    ASSERT_TRUE(WaitForKeyLine(session));
    EXPECT_EQ(session.RowText(25, 63, 79), kPrinterOff);
    EXPECT_EQ(BellCount(session), bells + 2);
  }
  fs::remove_all(dir);
}

// A spooler that takes each connection and never answers: a listening socket that no one accepts
// from. The kernel completes the connections from the socket's backlog, and what the client sends
// waits there unread. Ready() is false, with the reason in Problem(), when no socket could be set
// up.
class SilentSpooler {
 public:
  enum class Kind { UnixSocket, LoopbackPort };

  explicit SilentSpooler(Kind kind) {
    char pattern[] = "/tmp/merko-silent-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      problem_ = "no temporary directory";
      return;
    }
    dir_ = pattern;
    if (kind == Kind::UnixSocket) {
      const std::string path = (dir_ / "cups.sock").string();
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      path.copy(address.sun_path, sizeof address.sun_path - 1);
      fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        problem_ = "no unix socket";
        return;
      }
      server_ = path;
    } else {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t length = sizeof address;
      fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
          getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        problem_ = "no loopback port";
        return;
      }
      server_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    if (listen(fd_, 16) != 0) {
      problem_ = "the socket does not listen";
      return;
    }
    ready_ = true;
  }

  ~SilentSpooler() {
    if (fd_ >= 0) close(fd_);
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  SilentSpooler(const SilentSpooler&) = delete;
  SilentSpooler& operator=(const SilentSpooler&) = delete;

  [[nodiscard]] bool Ready() const { return ready_; }
  [[nodiscard]] const std::string& Problem() const { return problem_; }
  // The server as the client's CUPS_SERVER names it.
  [[nodiscard]] const std::string& Server() const { return server_; }

  // What the first connection still waiting in the backlog has sent; empty when none came.
  std::string FirstRequest() const {
    const int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) return "";
    std::string text;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(connection, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    close(connection);
    return text;
  }

 private:
  fs::path dir_;
  int fd_ = -1;
  std::string server_;
  bool ready_ = false;
  std::string problem_;
};

struct SilentCase {
  const char* Name;
  SilentSpooler::Kind Kind;
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.Name; }

class SilentSpoolerE2e : public ::testing::TestWithParam<SilentCase> {};

// The library alone would wait a minute for the answer; the printer gives up within seconds. The
// deadline is generous for a slow build, and still far below that minute.
TEST_P(SilentSpoolerE2e, ThePrinterIsNotReadyWithinSeconds) {
  SilentSpooler spooler(GetParam().Kind);
  ASSERT_TRUE(spooler.Ready()) << spooler.Problem();

  PtySession session(PtyOptions{}.WithEnvironment("CUPS_SERVER", spooler.Server()));
  ASSERT_TRUE(StartToMenu(session));
  session.Press(PtyKey::F9);
  ASSERT_TRUE(session.WaitForText(25, kNotReady, 0, 10000)) << session.ScreenText();
  ASSERT_TRUE(WaitForKeyLine(session));
  EXPECT_EQ(session.RowText(25, 63, 79), kPrinterOff);
  // The question did reach the spooler, which left it unanswered.
  EXPECT_EQ(spooler.FirstRequest().rfind("POST / HTTP/1.1\r\n", 0), 0u);

  EndProgram(session);
}

INSTANTIATE_TEST_SUITE_P(
    Listeners, SilentSpoolerE2e,
    ::testing::Values(SilentCase{"UnixSocket", SilentSpooler::Kind::UnixSocket},
                      SilentCase{"LoopbackPort", SilentSpooler::Kind::LoopbackPort}),
    [](const ::testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.Name); });

// A spooler that stops answering after the printer was switched on: the job of the next solve
// cannot be submitted, which is a device failure, and the program stops with its code.
TEST_F(PrintE2e, ASpoolerThatStallsDuringASolveIsADeviceFailure) {
  ASSERT_NO_FATAL_FAILURE(SolveUpToDecimals(session, kWalkThrough, kPrinterOn));
  spooler.Stall();
  session.Type("2\r");
  ASSERT_TRUE(session.WaitForExit(10000)) << session.ScreenText();
  EXPECT_EQ(session.ExitCode(), 160);
  EXPECT_NE(session.OutputAfterAltScreen().find("Runtime error 160 at 0005:0030.\r\n"),
            std::string::npos)
      << session.OutputAfterAltScreen();
}

// A relay in front of the private spooler, on a socket of its own that the program is given as its
// print server: it passes every byte on either way, until the test makes it answer every call
// late, or stop for good once a job's document has begun. Ready() is false, with the reason in
// Problem(), when no socket could be set up.
class SpoolerRelay {
 public:
  enum class Mode { Pass, DelayAnswers, StallAfterDocumentHeader };

  SpoolerRelay(std::string spoolerSocket, std::chrono::milliseconds delay)
      : spooler_(std::move(spoolerSocket)), delay_(delay) {
    char pattern[] = "/tmp/merko-relay-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      problem_ = "no temporary directory";
      return;
    }
    dir_ = pattern;
    sockaddr_un address = Address((dir_ / "cups.sock").string());
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
      problem_ = "no listening socket";
      return;
    }
    thread_ = std::thread([this] { Run(); });
    ready_ = true;
  }

  ~SpoolerRelay() {
    if (thread_.joinable()) {
      stop_ = true;
      (void)!write(wake_[1], "x", 1);
      thread_.join();
    }
    for (const Connection& c : connections_) {
      close(c.Client);
      close(c.Server);
    }
    for (int fd : {listener_, wake_[0], wake_[1]}) {
      if (fd >= 0) close(fd);
    }
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  SpoolerRelay(const SpoolerRelay&) = delete;
  SpoolerRelay& operator=(const SpoolerRelay&) = delete;

  [[nodiscard]] bool Ready() const { return ready_; }
  [[nodiscard]] const std::string& Problem() const { return problem_; }
  [[nodiscard]] std::string Socket() const { return (dir_ / "cups.sock").string(); }
  void SetMode(Mode mode) { mode_ = mode; }
  // True once a job's document header has come and the relay has stopped.
  [[nodiscard]] bool Stalled() const { return stalled_; }

 private:
  struct Chunk {
    std::chrono::steady_clock::time_point Due;
    std::string Bytes;
  };
  struct Connection {
    int Client = -1;
    int Server = -1;
    std::string FromClient;  // what the client has sent, while the relay looks for a document
    std::deque<Chunk> ToClient;
    bool Stopped = false;
    bool Closed = false;
  };

  static sockaddr_un Address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
  }

  static void SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  void Accept() {
    Connection c;
    c.Client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c.Client < 0) return;
    c.Server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = Address(spooler_);
    if (c.Server < 0 ||
        connect(c.Server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(c.Client);
      if (c.Server >= 0) close(c.Server);
      return;
    }
    connections_.push_back(std::move(c));
  }

  // The client's bytes go on at once. A document's header is the request that says whether it
  // is the job's last document: once it has gone on, nothing more does, either way.
  void FromClient(Connection& c) {
    char buffer[4096];
    const ssize_t n = read(c.Client, buffer, sizeof buffer);
    if (n <= 0) {
      c.Closed = true;
      return;
    }
    const std::string bytes(buffer, static_cast<std::size_t>(n));
    SendAll(c.Server, bytes);
    if (mode_ != Mode::StallAfterDocumentHeader) return;
    c.FromClient += bytes;
    if (c.FromClient.find("last-document") != std::string::npos) {
      c.Stopped = true;
      stalled_ = true;
    }
  }

  void FromServer(Connection& c) {
    char buffer[4096];
    const ssize_t n = read(c.Server, buffer, sizeof buffer);
    if (n <= 0) {
      c.Closed = true;
      return;
    }
    const auto late = mode_ == Mode::DelayAnswers ? delay_ : std::chrono::milliseconds(0);
    c.ToClient.push_back({std::chrono::steady_clock::now() + late,
                          std::string(buffer, static_cast<std::size_t>(n))});
  }

  void Run() {
    while (!stop_) {
      std::vector<pollfd> fds = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      int timeout = 200;
      const auto now = std::chrono::steady_clock::now();
      for (const Connection& c : connections_) {
        if (c.Stopped || c.Closed) continue;
        fds.push_back({c.Client, POLLIN, 0});
        fds.push_back({c.Server, POLLIN, 0});
        if (!c.ToClient.empty()) {
          const auto rest =
              std::chrono::duration_cast<std::chrono::milliseconds>(c.ToClient.front().Due - now);
          timeout = std::max(0, std::min(timeout, static_cast<int>(rest.count()) + 1));
        }
      }
      if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;
      if ((fds[0].revents & POLLIN) != 0) Accept();
      std::size_t at = 2;
      for (Connection& c : connections_) {
        if (c.Stopped || c.Closed) continue;
        if (at + 1 < fds.size() && fds[at].fd == c.Client) {
          if ((fds[at].revents & (POLLIN | POLLHUP)) != 0) FromClient(c);
          if (!c.Stopped && (fds[at + 1].revents & (POLLIN | POLLHUP)) != 0) FromServer(c);
          at += 2;
        }
        while (!c.Stopped && !c.ToClient.empty() &&
               c.ToClient.front().Due <= std::chrono::steady_clock::now()) {
          SendAll(c.Client, c.ToClient.front().Bytes);
          c.ToClient.pop_front();
        }
      }
    }
  }

  std::string spooler_;
  std::chrono::milliseconds delay_;
  fs::path dir_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<Mode> mode_{Mode::Pass};
  std::atomic<bool> stalled_{false};
  std::vector<Connection> connections_;  // the relay's thread's alone
  bool ready_ = false;
  std::string problem_;
};

// A spooler that misbehaves during the hand-over of a job, after the printer was switched on:
// one that takes the job and its document's header and then answers nothing more, and one that
// answers every call of the job 2.8 s late, each within the 3 s a call may take. Either is the
// device failure 160 within 11 s: the first at the time-out of the job's last call, with nothing
// printed; the second at the bound of the whole hand-over, 10 s, when the slow spooler may have
// all of the job already.
struct MisbehaviourCase {
  const char* What;
  SpoolerRelay::Mode Mode;
  std::chrono::milliseconds AtLeast;
};

void PrintTo(const MisbehaviourCase& c, std::ostream* os) { *os << c.What; }

// One spooler each, side by side: each case takes seconds of real time. The program at its menu
// with the relay as its print server and the printer on.
class MisbehavingSpoolerE2e : public SpoolerE2e,
                              public ::testing::WithParamInterface<MisbehaviourCase> {
 protected:
  void SetUp() override {
    SpoolerE2e::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(relay.Ready()) << relay.Problem();
    ASSERT_TRUE(StartWithPrinterOn(session));
  }

  SpoolerRelay relay{spooler.Socket(), std::chrono::milliseconds(2800)};
  PtySession session{ServedBy(relay.Socket())};
};

TEST_P(MisbehavingSpoolerE2e, DuringTheHandOverIsADeviceFailure) {
  const MisbehaviourCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(SolveUpToDecimals(session, kWalkThrough, kPrinterOn));
  relay.SetMode(c.Mode);
  const auto start = std::chrono::steady_clock::now();
  session.Type("2\r");
  ASSERT_TRUE(session.WaitForExit(11000)) << session.ScreenText();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(session.ExitCode(), 160);
  EXPECT_NE(session.OutputAfterAltScreen().find("Runtime error 160 at 0005:0030.\r\n"),
            std::string::npos)
      << session.OutputAfterAltScreen();
  // The bound itself, not one of a slow build: the program counts real time.
  EXPECT_LT(took, std::chrono::milliseconds(11000));
  EXPECT_GE(took, c.AtLeast) << "the job ended before the spooler's answers ran out";
  const bool stalling = c.Mode == SpoolerRelay::Mode::StallAfterDocumentHeader;
  EXPECT_EQ(relay.Stalled(), stalling);
  if (stalling) {
    EXPECT_EQ(ReadAll(spooler.Captured()).find(kEndOfJob), std::string::npos) << "printed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spoolers, MisbehavingSpoolerE2e,
    ::testing::Values(MisbehaviourCase{"StallsAfterTheDocumentHeader",
                                       SpoolerRelay::Mode::StallAfterDocumentHeader,
                                       std::chrono::milliseconds(3000)},
                      MisbehaviourCase{"AnswersEveryCallAfter2800ms",
                                       SpoolerRelay::Mode::DelayAnswers,
                                       std::chrono::milliseconds(9750)}),
    [](const auto& info) { return std::string(info.param.What); });

// Where the print spooler's library cannot be loaded, the printer is not ready, though a spooler
// would answer; the program goes on without it.
struct UnloadableCase {
  const char* Name;
  // A directory searched before the system's, whose libcups.so.2 is not the spooler's library.
  std::function<std::string(const fs::path& scratch)> LibraryDirectory;
};

void PrintTo(const UnloadableCase& c, std::ostream* os) { *os << c.Name; }

class UnloadableSpoolerE2e : public SpoolerE2e,
                             public ::testing::WithParamInterface<UnloadableCase> {};

TEST_P(UnloadableSpoolerE2e, ThePrinterIsNotReady) {
  char pattern[] = "/tmp/merko-nolib-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path scratch = pattern;
  {
    PtySession session(
        ServedBy(spooler.Socket())
            .WithEnvironment("LD_LIBRARY_PATH", GetParam().LibraryDirectory(scratch)));
    ASSERT_TRUE(StartToMenu(session));
    const int bells = BellCount(session);
    session.Press(PtyKey::F9);
    ASSERT_TRUE(session.WaitForText(25, kNotReady)) << session.ScreenText();
    EXPECT_EQ(session.RowText(25, 29, 51), kNotReady);
    ASSERT_TRUE(WaitForKeyLine(session));
    EXPECT_EQ(BellCount(session), bells + 2);

    // The reports go to the screen as before.
    ASSERT_NO_FATAL_FAILURE(SolveUpToDecimals(session, kWalkThrough, kPrinterOff));
    session.Type("2\r");
    ASSERT_TRUE(session.WaitFor([&] {
      return session.ScreenText().find("Der Lösungsvektor ist:") != std::string::npos;
    })) << session.ScreenText();
    ASSERT_TRUE(WaitForKeyLine(session));
    EXPECT_EQ(spooler.Output("lpstat -W all -o"), "") << "a job was submitted";

    ASSERT_NO_FATAL_FAILURE(EndProgram(session));
  }
  fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, UnloadableSpoolerE2e,
    ::testing::Values(
        UnloadableCase{"EmptyFile",
                       [](const fs::path& scratch) {
                         std::ofstream(scratch / "libcups.so.2");
                         return scratch.string();
                       }},
        // Named as the spooler's library and loadable, but without the spooler's functions.
        UnloadableCase{"LibraryWithoutTheFunctions",
                       [](const fs::path&) { return std::string(MERKO_FALSE_SPOOLER_DIR); }}),
    [](const ::testing::TestParamInfo<UnloadableCase>& info) {
      return std::string(info.param.Name);
    });

}  // namespace
}  // namespace merko::testing
