// The shell's text options under what a careful attacker, a shutdown or a tight limit does to
// them, through the real program: endless input in bounded memory, an import killed or stopped at
// any moment, a file-size limit, a task file another program holds, and --solve as a filter.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "store/store_fixture.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

extern char** environ;

namespace merko::testing {
namespace {

constexpr rlim_t kMemoryLimit = rlim_t{256} << 20;

// How the program is started from a shell here.
struct ShellOptions {
  std::vector<std::string> Arguments;
  // Standard input: this file, or else a pipe the test writes to.
  std::string InputFile;
  std::optional<rlim_t> FileSizeLimit;
  // At most 256 MB: an address-space limit, or under AddressSanitizer (which reserves terabytes of
  // address space) the sanitizer's limit on the resident size, which ends the program by abort.
  bool BoundedMemory = false;
};

// merko started as from a shell, in the current directory, its output and error through pipes.
class ShellChild {
 public:
  explicit ShellChild(const ShellOptions& options) {
    std::array<int, 2> in{-1, -1};
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    if ((options.InputFile.empty() && pipe2(in.data(), O_CLOEXEC) != 0) ||
        pipe2(out.data(), O_CLOEXEC) != 0 || pipe2(err.data(), O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string e = *entry;
      if (options.BoundedMemory && e.starts_with("ASAN_OPTIONS=")) continue;
      environment.push_back(e);
    }
#ifdef MERKO_SANITIZED
    if (options.BoundedMemory) {
      const char* asan = std::getenv("ASAN_OPTIONS");
      environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                            ":hard_rss_limit_mb=256:disable_coredump=1");
    }
#endif
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = {"merko"};
    arguments.insert(arguments.end(), options.Arguments.begin(), options.Arguments.end());
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    start_ = std::chrono::steady_clock::now();
    pid_ = fork();
    if (pid_ == 0) {
      int input = in[0];
      if (!options.InputFile.empty()) input = open(options.InputFile.c_str(), O_RDONLY);
      if (input < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 ||
          dup2(err[1], STDERR_FILENO) < 0) {
        _exit(126);
      }
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      std::signal(SIGXFSZ, SIG_DFL);
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (options.FileSizeLimit) {
        const rlimit limit{*options.FileSizeLimit, *options.FileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      }
#ifndef MERKO_SANITIZED
      if (options.BoundedMemory) {
        const rlimit limit{kMemoryLimit, kMemoryLimit};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
      }
#endif
      execve(MERKO_BINARY, argv.data(), envp.data());
      _exit(127);
    }
    for (int end : {in[0], out[1], err[1]}) {
      if (end >= 0) close(end);
    }
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }
  ~ShellChild() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      (void)WaitForExit(5000);
    }
    for (int fd : {in_, out_, err_}) {
      if (fd >= 0) close(fd);
    }
  }
  ShellChild(const ShellChild&) = delete;
  ShellChild& operator=(const ShellChild&) = delete;

  [[nodiscard]] pid_t Pid() const { return pid_; }
  void Write(std::string_view bytes) {
    ASSERT_EQ(write(in_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }
  // True once `condition` holds on what has come so far, within the deadline.
  bool WaitFor(const std::function<bool()>& condition, int deadlineMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Pump(10);
    }
    return true;
  }
  // True when the program ended within the deadline; otherwise it is killed.
  bool WaitForExit(int deadlineMs) {
    const bool ended = WaitFor([this] { return Reaped(); }, deadlineMs);
    if (!ended) {
      kill(pid_, SIGKILL);
      (void)WaitFor([this] { return Reaped(); }, 5000);
    }
    return ended;
  }
  [[nodiscard]] int Status() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  [[nodiscard]] int Signal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
  [[nodiscard]] long PeakKilobytes() const { return usage_.ru_maxrss; }
  [[nodiscard]] double Seconds() const { return seconds_; }
  [[nodiscard]] const std::string& Output() const { return output_; }
  [[nodiscard]] const std::string& ErrorOutput() const { return errorOutput_; }

 private:
  bool Reaped() {
    if (exited_) return out_ < 0 && err_ < 0;
    int status = 0;
    if (wait4(pid_, &status, WNOHANG, &usage_) == pid_) {
      exited_ = true;
      status_ = status;
      seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    return exited_ && out_ < 0 && err_ < 0;
  }
  void Pump(int waitMs) {
    std::array<pollfd, 2> fds{pollfd{out_, POLLIN, 0}, pollfd{err_, POLLIN, 0}};
    if (poll(fds.data(), fds.size(), waitMs) <= 0) return;
    for (auto [fd, text] : {std::pair{&out_, &output_}, std::pair{&err_, &errorOutput_}}) {
      if (*fd < 0) continue;
      pollfd one{*fd, POLLIN, 0};
      if (poll(&one, 1, 0) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(*fd, buffer, sizeof buffer);
      if (n > 0) {
        text->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(*fd);
        *fd = -1;
      }
    }
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool exited_ = false;
  int status_ = 0;
  rusage usage_{};
  std::chrono::steady_clock::time_point start_;
  double seconds_ = 0;
  std::string output_;
  std::string errorOutput_;
};

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// `count` systems of two variables, each its own.
std::string Systems(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) {
    text += "Titel: " + std::to_string(k) + "\n1;2;" + std::to_string(k) + "\n3;4;5\n\n";
  }
  return text;
}

std::vector<std::string> Entries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Endless input, or a title followed by 600 MB of NUL bytes, is no text: the program says so at
// the first byte that shows it and ends with status 1 within a second, in bounded memory, and
// stores nothing.
TEST(TextCommandSafety, EndlessInputEndsAtOnceInBoundedMemory) {
  TempDir directory;
  {
    std::ofstream sparse("sparse.txt", std::ios::binary);
    sparse << "Titel: x\n";
  }
  std::filesystem::resize_file("sparse.txt", std::uintmax_t{600} << 20);
  struct Input {
    const char* Name;
    const char* Line;  // the line of the error, when it is known
  };
  const Input inputs[] = {{"/dev/zero", "1"}, {"/dev/urandom", nullptr}, {"sparse.txt", "2"}};
  for (const Input& input : inputs) {
    for (const char* option : {"--solve", "--import"}) {
      SCOPED_TRACE(std::string(option) + " " + input.Name);
      ShellOptions options;
      options.Arguments = {option, input.Name};
      options.BoundedMemory = true;
      ShellChild child(options);
      ASSERT_TRUE(child.WaitForExit(TestTime(1000))) << "still running after a second";
      EXPECT_EQ(child.Status(), 1) << "signal " << child.Signal() << "\n" << child.ErrorOutput();
      const std::string tail = ": keine Textdatei (not a text file)\n";
      EXPECT_TRUE(child.ErrorOutput().ends_with(tail)) << child.ErrorOutput();
      EXPECT_TRUE(child.ErrorOutput().starts_with(std::string(input.Name) + ":"));
      if (input.Line != nullptr) {
        EXPECT_EQ(child.ErrorOutput(), std::string(input.Name) + ":" + input.Line + tail);
      }
      EXPECT_LT(child.PeakKilobytes(), static_cast<long>(kMemoryLimit >> 10));
      EXPECT_EQ(child.Output(), "");
      EXPECT_EQ(Entries(), std::vector<std::string>{"sparse.txt"});
    }
  }
}

// Killed at any moment of an import, by SIGKILL as the OOM killer or a shutdown would, the
// program leaves the old task file or the old file followed by every imported system, byte for
// byte; nothing else. The text fills the file to the most it may hold.
TEST(TextCommandSafety, AnImportKilledAtAnyMomentLeavesAllOrNothing) {
  TempDir directory;
  const std::string old = SampleFile(3);
  WriteFile("systems.txt", Systems(32764));
  WriteFile("MERKO.DAT", old);
  ShellChild clean(ShellOptions{{"--import", "systems.txt"}, {}, {}, false});
  ASSERT_TRUE(clean.WaitForExit(TestTime(60000)));
  ASSERT_EQ(clean.Status(), 0) << clean.ErrorOutput();
  const std::string whole = Bytes("MERKO.DAT");
  ASSERT_EQ(whole.size(), 32767 * kTaskRecordSize);
  ASSERT_EQ(whole.substr(0, old.size()), old);
  std::mt19937 random(25);
  std::uniform_real_distribution<double> moment(0, clean.Seconds() * 1.1);
  int olds = 0;
  int wholes = 0;
  for (int run = 0; run < 20; ++run) {
    WriteFile("MERKO.DAT", old);
    const double at = moment(random);
    SCOPED_TRACE("killed after " + std::to_string(at) + " s");
    ShellChild child(ShellOptions{{"--import", "systems.txt"}, {}, {}, false});
    std::this_thread::sleep_for(std::chrono::duration<double>(at));
    kill(child.Pid(), SIGKILL);
    ASSERT_TRUE(child.WaitForExit(TestTime(5000)));
    const std::string now = Bytes("MERKO.DAT");
    EXPECT_TRUE(now == old || now == whole) << now.size() << " bytes";
    olds += now == old ? 1 : 0;
    wholes += now == whole ? 1 : 0;
  }
  RecordProperty("old", olds);
  RecordProperty("whole", wholes);
}

// SIGTERM at any moment of an import: status 0 with every system stored, or the end by the
// signal with nothing stored and no copy left; never the end by the signal after the systems are
// stored, which a script would retry.
TEST(TextCommandSafety, AnImportStoppedAtAnyMomentSaysTheTruth) {
  TempDir directory;
  const std::string old = SampleFile(3);
  WriteFile("systems.txt", Systems(20000));
  WriteFile("MERKO.DAT", old);
  ShellChild clean(ShellOptions{{"--import", "systems.txt"}, {}, {}, false});
  ASSERT_TRUE(clean.WaitForExit(TestTime(60000)));
  ASSERT_EQ(clean.Status(), 0) << clean.ErrorOutput();
  const std::string whole = Bytes("MERKO.DAT");
  std::mt19937 random(2025);
  std::uniform_real_distribution<double> moment(0, clean.Seconds() * 1.1);
  for (int run = 0; run < 20; ++run) {
    WriteFile("MERKO.DAT", old);
    const double at = moment(random);
    SCOPED_TRACE("stopped after " + std::to_string(at) + " s");
    ShellChild child(ShellOptions{{"--import", "systems.txt"}, {}, {}, false});
    std::this_thread::sleep_for(std::chrono::duration<double>(at));
    kill(child.Pid(), SIGTERM);
    ASSERT_TRUE(child.WaitForExit(TestTime(5000)));
    if (child.Signal() == SIGTERM) {
      EXPECT_TRUE(Bytes("MERKO.DAT") == old) << "ended by the signal with systems stored";
    } else {
      EXPECT_EQ(child.Status(), 0) << child.ErrorOutput();
      EXPECT_TRUE(Bytes("MERKO.DAT") == whole);
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"MERKO.DAT", "systems.txt"}));
  }
}

// Under a file-size limit the import's write fails with error 101 and the old file stays, as
// does F2's: the program is not killed by SIGXFSZ in the middle of a write.
TEST(TextCommandSafety, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
  TempDir directory;
  const std::string old = SampleFile(3);
  WriteFile("MERKO.DAT", old);
  WriteFile("systems.txt", Systems(10));
  ShellOptions options{{"--import", "systems.txt"}, {}, {}, false};
  options.FileSizeLimit = 4096;
  ShellChild child(options);
  ASSERT_TRUE(child.WaitForExit(TestTime(5000)));
  EXPECT_EQ(child.Status(), 1) << "signal " << child.Signal();
  EXPECT_EQ(child.ErrorOutput(),
            "merko: MERKO.DAT: Speichern nicht möglich (Fehler 101: Datenträger voll) (cannot "
            "save, error 101: disk full)\n");
  EXPECT_TRUE(Bytes("MERKO.DAT") == old);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"MERKO.DAT", "systems.txt"}));

  const std::string two = SampleFile(2);
  PtySession session(PtyOptions().WithFileSizeLimit(two.size() + 300));
  session.WriteFile("MERKO.DAT", two);
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_NO_FATAL_FAILURE(TypeSystem(session, {{"1", "2", "3"}, {"4", "5", "6"}}));
  session.Press(PtyKey::F2);
  ASSERT_TRUE(session.WaitForText(25, "LGS speichern -> Bezeichnung:")) << session.ScreenText();
  session.Type("neu\r");
  EXPECT_TRUE(session.WaitForText(25, "Speichern nicht möglich ! (Fehler 101)"))
      << session.ScreenText() << "signal " << session.TermSignal();
  ASSERT_TRUE(WaitForKeyLine(session));
  EndProgram(session);
  EXPECT_TRUE(session.ReadFile("MERKO.DAT") == two);
}

// Another program holds the task file: the real program's wait, by the real clock, ends at the
// limit with the two lines and status 1; --wait 0 tries once.
TEST(TextCommandSafety, ABusyTaskFileIsGivenUpAfterTheWait) {
  TempDir directory;
  const std::string old = SampleFile(2);
  WriteFile("MERKO.DAT", old);
  WriteFile("systems.txt", Systems(2));
  const int holder = open("MERKO.DAT", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const std::string busy = "merko: MERKO.DAT: Aufgabendatei belegt, warte ... (busy, waiting)\n";
  const std::string gaveUp =
      "merko: MERKO.DAT: Aufgabendatei belegt, nichts geändert (busy, nothing changed)\n";
  for (const char* seconds : {"0", "1"}) {
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--import", "systems.txt"}, {"--list"}, {"--export"}}) {
      arguments.insert(arguments.end(), {"--wait", seconds});
      SCOPED_TRACE(arguments.front() + " --wait " + seconds);
      ShellChild child(ShellOptions{arguments, {}, {}, false});
      ASSERT_TRUE(child.WaitForExit(TestTime(5000)));
      EXPECT_EQ(child.Status(), 1);
      EXPECT_EQ(child.Output(), "");
      EXPECT_EQ(child.ErrorOutput(), std::string(seconds) == "0" ? gaveUp : busy + gaveUp);
      if (std::string(seconds) == "1") {
        EXPECT_GE(child.Seconds(), 1.0);
      }
      EXPECT_TRUE(Bytes("MERKO.DAT") == old);
    }
  }
  close(holder);
}

// --solve answers each system as soon as its last equation has come, while its input is still
// open; the next one after it.
TEST(TextCommandSafety, SolveAnswersEachSystemBeforeTheInputEnds) {
  TempDir directory;
  ShellChild child(ShellOptions{{"--solve"}, {}, {}, false});
  child.Write("Titel: eins\n2; 1; 3\n1; 3; 5\n");
  EXPECT_TRUE(child.WaitFor(
      [&] { return child.Output().find("      x =  │   1.400000 │\n") != std::string::npos; },
      TestTime(5000)))
      << child.Output();
  child.Write("\nTitel: zwei\n1; 0; 7\n0; 1; 8\n");
  EXPECT_TRUE(child.WaitFor(
      [&] { return child.Output().find("      x =  │   8.000000 │\n") != std::string::npos; },
      TestTime(5000)))
      << child.Output();
  child.CloseInput();
  ASSERT_TRUE(child.WaitForExit(TestTime(5000)));
  EXPECT_EQ(child.Status(), 0);
  EXPECT_EQ(child.ErrorOutput(), "");
}

}  // namespace
}  // namespace merko::testing
