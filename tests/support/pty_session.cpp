/*
 * Runs a program on a pseudo-terminal and lets a test act as both its keyboard and its viewer.
 * Start forks the child; from then on the waiting methods drive everything from the calling thread
 * by calling Pump, since no background thread reads output. Pump appends the terminal's bytes to
 * raw_ and feeds the same bytes to libvterm, whose screen the cell, row and cursor queries read. A
 * query therefore shows the state as of the last Pump, and a test has to wait before it looks.
 * Keys take the opposite way, through the master descriptor, and Reap records the exit status once
 * for the queries about the program's end.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <tuple>

#include "console/utf8.h"

#ifdef MERKO_HAVE_VTERM
#include <vterm.h>
#endif

namespace merko::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The steady clock keeps deadlines right when the system's time of day is changed during a test.
long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Returns an empty string on failure. The constructor then claims no directory of its own, and
// Start refuses to run.
std::string MakeTemporaryDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/merko-e2e-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable buffer with its own
  // terminating zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory: " << std::strerror(errno);
    return {};
  }
  return buffer.data();
}

// A write may take only part of the bytes: if 4 of 10 are accepted, the loop goes on with the
// other 6. An interrupted or momentarily refused write is tried again; another error is reported
// as a test failure and the remaining bytes are dropped.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      ADD_FAILURE() << "write to the pseudo-terminal failed: " << std::strerror(errno);
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// LeftAltScreen and OutputAfterAltScreen look for these exact bytes in raw_, so a switch written
// in another form does not count there.
constexpr std::string_view kLeaveAltScreen = "\x1b[?1049l";
constexpr std::string_view kEnterAltScreen = "\x1b[?1049h";

}  // namespace

// The waiting methods scale their own limits, so callers pass plain values; scaling first would
// apply the factor twice. With a factor of 2.5, 5000 becomes 12500.
int TestTime(int milliseconds) {
  // Read once, on the first call; a later change of the variable in this process has no effect.
  // Text that is not a number parses as 0 and so falls back to 1.
  static const double factor = [] {
    const char* text = std::getenv("MERKO_TEST_TIME_FACTOR");
    const double value = text == nullptr ? 1.0 : std::strtod(text, nullptr);
    // Anything but a number from 1 to 100 counts as 1.
    return value >= 1.0 && value <= 100.0 ? value : 1.0;
  }();
  return static_cast<int>(milliseconds * factor);
}

std::string KeyBytes(PtyKey key) {
  switch (key) {
    case PtyKey::Return: return "\r";
    case PtyKey::Escape: return "\x1b";
    case PtyKey::Backspace: return "\x7f";
    case PtyKey::Tab: return "\t";
    case PtyKey::F1: return "\x1bOP";
    case PtyKey::F2: return "\x1bOQ";
    case PtyKey::F3: return "\x1bOR";
    case PtyKey::F4: return "\x1bOS";
    case PtyKey::F5: return "\x1b[15~";
    case PtyKey::F6: return "\x1b[17~";
    case PtyKey::F7: return "\x1b[18~";
    case PtyKey::F8: return "\x1b[19~";
    case PtyKey::F9: return "\x1b[20~";
    case PtyKey::F10: return "\x1b[21~";
    case PtyKey::F11: return "\x1b[23~";
    case PtyKey::F12: return "\x1b[24~";
    case PtyKey::Up: return "\x1b[A";
    case PtyKey::Down: return "\x1b[B";
    case PtyKey::Right: return "\x1b[C";
    case PtyKey::Left: return "\x1b[D";
    case PtyKey::Home: return "\x1b[H";
    case PtyKey::End: return "\x1b[F";
    case PtyKey::Insert: return "\x1b[2~";
    case PtyKey::Delete: return "\x1b[3~";
    case PtyKey::PageUp: return "\x1b[5~";
    case PtyKey::PageDown: return "\x1b[6~";
  }
  // Reached only by a value outside the enumeration. Leaving out a default label lets the compiler
  // warn when a new key has no case.
  return {};
}

// Example: bright yellow on blue is foreground 11, background 4. 11 & 7 is 3, which maps to 6, and
// the bright bit makes it 14; 4 maps to 1. The result is 14 | 1 << 4 = 0x1E, or 0x9E when the cell
// blinks.
int ConsoleAttribute(const TermCell& cell) {
  // The swap between the two colour orders is its own inverse.
  static constexpr std::array<int, 8> kAnsiToConsole = {0, 4, 2, 6, 1, 5, 3, 7};
  // The checks come before the table lookups because -1 and -2 stand for colours without a palette
  // index and would not be valid subscripts for the background.
  if (cell.Reverse) return -1;
  if (cell.Foreground < 0 || cell.Foreground > 15) return -1;
  if (cell.Background < 0 || cell.Background > 7) return -1;
  int foreground = kAnsiToConsole[cell.Foreground & 7] + (cell.Foreground & 8);
  int background = kAnsiToConsole[cell.Background];
  return foreground | (background << 4) | (cell.Blink ? 0x80 : 0);
}

// Callbacks of the terminal into the session.
struct PtySessionAccess {
#ifdef MERKO_HAVE_VTERM
  // Carries what the terminal itself sends to the program: replies to its queries and the cursor
  // keys that Press hands to libvterm. Before Start there is no descriptor and the bytes are
  // dropped.
  static void Output(const char* bytes, std::size_t length, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (session->master_ >= 0) WriteAll(session->master_, std::string_view(bytes, length));
  }
  // The sequences the terminal does not know itself; only xterm's resize request is taken.
  static int UnknownCsi(const char* leader, const long args[], int argCount,
                        const char* intermediates, char command, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (command != 't' || leader != nullptr || intermediates != nullptr || argCount != 3) return 0;
    if (!session->options_.AnswersResizeRequests || CSI_ARG(args[0]) != 8) return 0;
    const long rows = CSI_ARG(args[1]);
    const long columns = CSI_ARG(args[2]);
    if (rows < 1 || rows > 500 || columns < 1 || columns > 500) return 0;
    session->requestedSize_ = {static_cast<int>(columns), static_cast<int>(rows)};
    return 1;
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) session->altScreen_ = value->boolean != 0;
    return 1;
  }
#endif
};

// The callbacks are registered with this as their user pointer, so the object must stay at its
// address for as long as the terminal lives.
PtySession::PtySession(PtyOptions options) : options_(std::move(options)) {
  columns_ = options_.Columns;
  rows_ = options_.Rows;
  if (options_.Directory.empty()) {
    directory_ = MakeTemporaryDirectory();
    // Stays false when creation failed or the caller named the directory, so the destructor
    // deletes only what this session made.
    ownDirectory_ = !directory_.empty();
  } else {
    directory_ = options_.Directory;
  }
  if (options_.Binary.empty()) options_.Binary = MERKO_BINARY;
#ifdef MERKO_HAVE_VTERM
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtySessionAccess::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to the table rather than a copy, hence the static storage.
  static const VTermScreenCallbacks kCallbacks = {
      nullptr, nullptr, nullptr, &PtySessionAccess::TermProp, nullptr, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  static const VTermParserCallbacks kFallbacks = {
      nullptr, nullptr, nullptr, &PtySessionAccess::UnknownCsi, nullptr, nullptr, nullptr};
  vterm_screen_set_unrecognised_fallbacks(screen_, &kFallbacks, this);
  // Without this libvterm keeps no alternate buffer, and altScreen_ would not follow the program's
  // switches.
  vterm_screen_enable_altscreen(screen_, 1);
  // libvterm wants the screen reset before first use; the 1 asks for a hard reset, which also
  // clears it.
  vterm_screen_reset(screen_, 1);
#endif
}

PtySession::~PtySession() {
  // A program already reaped must not be signalled, because its process id may belong to another
  // process by now.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    // Waiting for the end leaves no zombie behind and makes sure that the program no longer writes
    // into the directory when it is removed below.
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  for (int pipe : {inputPipe_, outputPipe_, errorOutputPipe_}) {
    if (pipe >= 0) close(pipe);
  }
#ifdef MERKO_HAVE_VTERM
  if (vt_ != nullptr) vterm_free(vt_);
#endif
  if (ownDirectory_) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

std::string PtySession::Path(std::string_view name) const {
  return directory_ + "/" + std::string(name);
}

// Replaces a file that exists. A failed open leaves the stream in its error state, so the check
// after the write reports that too.
void PtySession::WriteFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << Path(name);
}

// A file that cannot be opened gives nullopt, while an empty one gives an empty string, so a test
// can tell the two apart.
std::optional<std::string> PtySession::ReadFile(std::string_view name) const {
  std::ifstream in(Path(name), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A directory that cannot be opened gives an empty list. The order of directory entries is
// unspecified, so sorting is what makes the result comparable.
std::vector<std::string> PtySession::Files() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The argument and environment arrays are built before the fork, so that the child has little left
// to do but system calls until it becomes the program. A true result means that the fork
// succeeded; an exec that fails shows up later as exit code 127.
bool PtySession::Start() {
#ifndef MERKO_HAVE_VTERM
  ADD_FAILURE() << "built without libvterm: end-to-end sessions cannot run";
  return false;
#else
  if (pid_ > 0) {
    ADD_FAILURE() << "the session has already started";
    return false;
  }
  if (directory_.empty()) return false;

  // The environment is built from nothing instead of inherited, so the settings of the machine
  // running the tests do not change what the program does.
  std::vector<std::pair<std::string, std::string> > environment = {
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      {"HOME", directory_},
      {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.emplace_back(name, value);
  }
  for (const auto& [name, value] : options_.Environment) {
    // The init-capture gives the lambda a real variable to refer to; capturing a structured
    // binding directly is not allowed before C++20.
    auto same = [&name = name](const auto& entry) { return entry.first == name; };
    // Removing the old entry first keeps names unique. When the options give a name twice, the
    // later value wins.
    environment.erase(std::remove_if(environment.begin(), environment.end(), same),
                      environment.end());
    environment.emplace_back(name, value);
  }
  std::vector<std::string> envStrings;
  envStrings.reserve(environment.size());
  // The + binds first, making a temporary "name=" to which += then appends the value.
  for (const auto& [name, value] : environment) envStrings.push_back(name + '=' += value);
  // The pointers are taken only after envStrings is complete, because growing the vector could
  // move the strings. Both vectors must outlive the fork, and execve needs the closing null
  // pointer.
  std::vector<char*> envp;
  envp.reserve(envStrings.size() + 1);
  for (auto& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = options_.Binary;
  // The program's own name in argv is fixed, whichever binary the options choose.
  std::vector<std::string> arguments = {"merko"};
  arguments.insert(arguments.end(), options_.Arguments.begin(), options_.Arguments.end());
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Pipes for the streams that do not go to the terminal: {read end, write end}, both closed on
  // exec, so that only the program's duplicates keep them open.
  std::array<int, 2> input{-1, -1};
  std::array<int, 2> output{-1, -1};
  std::array<int, 2> errorOutput{-1, -1};
  // The ends start at -1, so this can be called after any failure and closes just the pipes opened
  // so far.
  auto closePipes = [&] {
    for (int end : {input[0], input[1], output[0], output[1], errorOutput[0], errorOutput[1]}) {
      if (end >= 0) close(end);
    }
  };
  for (auto [wanted, ends] :
       {std::pair{options_.InputFromPipe, &input}, std::pair{options_.OutputToPipe, &output},
        std::pair{options_.ErrorOutputToPipe, &errorOutput}}) {
    if (wanted && pipe2(ends->data(), O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
      closePipes();
      return false;
    }
  }

  // Passing the size to forkpty makes it valid from the program's first query. A Resize before
  // Start changes rows_ and columns_ and therefore takes effect here.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty failed: " << std::strerror(errno);
    closePipes();
    return false;
  }
  // In the child all three standard streams are on the terminal already; dup2 then moves the
  // wanted ones to pipes. The duplicates do not inherit close-on-exec and survive execve, whereas
  // the original ends vanish. The child leaves with _exit so that it does not run the test
  // process's exit handlers or flush its copied buffers. 126 marks a failed preparation.
  if (pid == 0) {
    if (chdir(directory_.c_str()) != 0) _exit(126);
    if (input[0] >= 0 && dup2(input[0], STDIN_FILENO) < 0) _exit(126);
    if (output[1] >= 0 && dup2(output[1], STDOUT_FILENO) < 0) _exit(126);
    if (errorOutput[1] >= 0 && dup2(errorOutput[1], STDERR_FILENO) < 0) _exit(126);
    if (options_.FileSizeLimit) {
      // An ignored signal stays ignored across exec, so a test process that ignores SIGXFSZ would
      // otherwise pass that on.
      std::signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{*options_.FileSizeLimit, *options_.FileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
  // If the parent kept the write ends of the output pipes, they would never report end of file and
  // PumpPipes(true) would run into its deadline.
  for (int childEnd : {input[0], output[1], errorOutput[1]}) {
    if (childEnd >= 0) close(childEnd);
  }
  // Keeping the write end open means that the program's input stays silent without reaching end of
  // file.
  inputPipe_ = input[1];
  outputPipe_ = output[0];
  errorOutputPipe_ = errorOutput[0];
  // Later sessions' children must not hold this terminal open.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  return true;
#endif
}

void PtySession::Signal(int signal) const {
  if (pid_ > 0 && !exited_) kill(pid_, signal);
}

// The stored size, libvterm and the kernel's window must change together: CellAt checks its range
// against the stored size but reads from libvterm.
void PtySession::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
#ifdef MERKO_HAVE_VTERM
  vterm_set_size(vt_, rows, columns);
#endif
  if (master_ >= 0) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The kernel sends SIGWINCH to the terminal's foreground process group.
    ioctl(master_, TIOCSWINSZ, &size);
  }
}

// Without block, waitpid returns 0 while the program runs and nothing changes. The status can be
// collected only once, so later calls return at the top.
void PtySession::Reap(bool block) {
  if (pid_ <= 0 || exited_) return;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == pid_) {
    exited_ = true;
    status_ = status;
  }
}

bool PtySession::WaitForExit(int deadlineMs) {
  deadlineMs = TestTime(deadlineMs);
  auto start = Clock::now();
  for (;;) {
    // Reading while waiting is needed because a program blocked on a full terminal buffer could
    // not end. The deadline is tested after the first pass, so even a limit of 0 looks once.
    Pump(20);
    Reap(false);
    if (exited_) {
      // What the program wrote last is still in the terminal's buffer.
      while (Pump(0) > 0) {
      }
      PumpPipes(true);
      return true;
    }
    if (MillisecondsSince(start) >= deadlineMs) return false;
  }
}

int PtySession::ExitCode() const {
  return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int PtySession::TermSignal() const {
  return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

void PtySession::Press(PtyKey key) {
#ifdef MERKO_HAVE_VTERM
  // The cursor keys depend on the mode the program set; the terminal knows it.
  switch (key) {
    case PtyKey::Up: vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE); return;
    case PtyKey::Down: vterm_keyboard_key(vt_, VTERM_KEY_DOWN, VTERM_MOD_NONE); return;
    case PtyKey::Right: vterm_keyboard_key(vt_, VTERM_KEY_RIGHT, VTERM_MOD_NONE); return;
    case PtyKey::Left: vterm_keyboard_key(vt_, VTERM_KEY_LEFT, VTERM_MOD_NONE); return;
    case PtyKey::Home: vterm_keyboard_key(vt_, VTERM_KEY_HOME, VTERM_MOD_NONE); return;
    case PtyKey::End: vterm_keyboard_key(vt_, VTERM_KEY_END, VTERM_MOD_NONE); return;
    default: break;
  }
#endif
  // For these keys the bytes do not depend on a mode and go straight to the program.
  SendBytes(KeyBytes(key));
}

void PtySession::Type(std::string_view utf8) { SendBytes(utf8); }

// Keeping the low five bits gives the control code: 'c' becomes 'C', 0x43, and 0x43 & 0x1F is 3.
void PtySession::Ctrl(char letter) {
  char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 32) : letter;
  char code = static_cast<char>(upper & 0x1F);
  SendBytes(std::string_view(&code, 1));
}

void PtySession::SendBytes(std::string_view bytes) {
  if (master_ < 0) {
    ADD_FAILURE() << "keys sent before the program started";
    return;
  }
  WriteAll(master_, bytes);
}

// Without untilClosed it takes what is ready and returns without waiting. With it, the loop ends
// once both pipes have reached end of file, which is why WaitForExit may promise whole output.
std::size_t PtySession::PumpPipes(bool untilClosed) {
  std::size_t total = 0;
  auto start = Clock::now();
  for (;;) {
    // Built anew on each pass since a pipe may have been closed in the last one. poll skips a
    // negative descriptor and leaves its revents at 0.
    std::array<pollfd, 2> fds = {pollfd{outputPipe_, POLLIN, 0},
                                 pollfd{errorOutputPipe_, POLLIN, 0}};
    if (outputPipe_ < 0 && errorOutputPipe_ < 0) return total;
    // A program that has ended closes its ends at once; the deadline only guards against one
    // that handed them to a process of its own.
    if (untilClosed && MillisecondsSince(start) >= 5000) {
      ADD_FAILURE() << "the output pipes were not closed";
      return total;
    }
    if (poll(fds.data(), fds.size(), untilClosed ? 20 : 0) <= 0) {
      if (untilClosed) continue;
      return total;
    }
    bool readAny = false;
    for (auto [fd, pipe, text] : {std::tuple{fds[0], &outputPipe_, &pipedOutput_},
                                  std::tuple{fds[1], &errorOutputPipe_, &pipedErrorOutput_}}) {
      // Any event leads to a read, including a hang-up without data; that read returns 0 and
      // closes the pipe below.
      if (*pipe < 0 || fd.revents == 0) continue;
      std::array<char, 4096> buffer{};
      ssize_t n = read(*pipe, buffer.data(), buffer.size());
      if (n > 0) {
        text->append(buffer.data(), static_cast<std::size_t>(n));
        total += static_cast<std::size_t>(n);
        readAny = true;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(*pipe);
        *pipe = -1;
      }
    }
    if (!untilClosed && !readAny) return total;
  }
}

// The single place where terminal output enters the session. The pipes are emptied first without
// waiting, and waitMs is spent on the terminal alone; bytes that reach a pipe meanwhile are taken
// by the next call.
std::size_t PtySession::Pump(int waitMs) {
  std::size_t piped = PumpPipes(false);
  if (master_ < 0 || outputClosed_) {
    // Sleeping in place of poll keeps the callers' loops from spinning once the terminal is
    // closed.
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return piped;
  }
  pollfd fd{master_, POLLIN, 0};
  int ready = poll(&fd, 1, waitMs);
  if (ready <= 0) return piped;
  std::array<char, 65536> buffer{};
  ssize_t n = read(master_, buffer.data(), buffer.size());
  if (n <= 0) {
    // EIO: the program has closed its side of the terminal.
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) outputClosed_ = true;
    return piped;
  }
  raw_.append(buffer.data(), static_cast<std::size_t>(n));
#ifdef MERKO_HAVE_VTERM
  vterm_input_write(vt_, buffer.data(), static_cast<std::size_t>(n));
  // Applied only after vterm_input_write has returned, so the terminal is not resized while it
  // parses. The binding holds a copy, so the reset does not touch the values passed to Resize.
  if (requestedSize_) {
    const auto [columns, rows] = *requestedSize_;
    requestedSize_.reset();
    Resize(columns, rows);
  }
#endif
  return piped + static_cast<std::size_t>(n);
}

// Bytes from the pipes count as output as well and restart the quiet period. A closed terminal
// counts as settled at once.
bool PtySession::Settle(int quietMs, int deadlineMs) {
  quietMs = TestTime(quietMs);
  deadlineMs = TestTime(deadlineMs);
  auto start = Clock::now();
  auto lastOutput = start;
  for (;;) {
    if (outputClosed_) return true;
    auto quietFor =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastOutput).count();
    if (quietFor >= quietMs) return true;
    if (MillisecondsSince(start) >= deadlineMs) return false;
    // Waits no longer than the quiet time still missing: with 150 wanted and 140 passed, the wait
    // is 10 ms.
    if (Pump(static_cast<int>(std::min<long long>(quietMs - quietFor, 20))) > 0) {
      lastOutput = Clock::now();
    }
  }
}

// The condition is tested before any reading, so text already on the screen satisfies it at once.
// It is also tested before the deadline, so what the last Pump brought is still judged.
bool PtySession::WaitFor(const std::function<bool()>& condition, int deadlineMs) {
  deadlineMs = TestTime(deadlineMs);
  auto start = Clock::now();
  for (;;) {
    if (condition()) return true;
    if (MillisecondsSince(start) >= deadlineMs) return false;
    Pump(20);
    // Lets a condition ask about Exited or ExitCode, which change only through Reap.
    Reap(false);
  }
}

bool PtySession::WaitForText(int row, std::string_view text, int column, int deadlineMs) {
  return WaitFor(
      [&] {
        // rfind with position 0 is a test for a prefix. RowText starts at a cell, so column counts
        // cells even when glyphs before it take several bytes.
        if (column > 0) return RowText(row, column).rfind(text, 0) == 0;
        return RowText(row).find(text) != std::string::npos;
      },
      deadlineMs);
}

TermCell PtySession::CellAt(int column, int row) const {
  TermCell result;
#ifdef MERKO_HAVE_VTERM
  // Outside the screen the result is a default cell: a blank in default colours.
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return result;
  VTermScreenCell cell{};
  // libvterm counts from 0 and takes the row first.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  // 0 is an empty cell, and -1 marks the second half of a double-width character. Both keep the
  // default blank, so a wide character reads as its glyph followed by a space.
  if (cell.chars[0] != 0 && cell.chars[0] != static_cast<std::uint32_t>(-1)) {
    result.Glyph.clear();
    // A cell may hold a base character with combining marks; all of them go into one glyph.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(result.Glyph, static_cast<char32_t>(cell.chars[i]));
    }
  }
  // The default is tested first because libvterm marks it with a flag on top of the indexed or RGB
  // kind.
  auto colour = [](const VTermColor& c, bool isDefault) {
    if (isDefault) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return static_cast<int>(c.indexed.idx);
    return -2;
  };
  result.Foreground = colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  result.Background = colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  result.Bold = cell.attrs.bold != 0;
  result.Blink = cell.attrs.blink != 0;
  result.Reverse = cell.attrs.reverse != 0;
  result.Underline = cell.attrs.underline != 0;
#else
  (void)column;
  (void)row;
#endif
  return result;
}

// A `to` of 0 or less means the last column. The text is UTF-8, so its length in bytes may exceed
// the number of cells.
std::string PtySession::RowText(int row, int from, int to) const {
  if (to <= 0) to = columns_;
  std::string text;
  for (int column = from; column <= to; ++column) text += CellAt(column, row).Glyph;
  return text;
}

int PtySession::AttributeAt(int column, int row) const {
  return ConsoleAttribute(CellAt(column, row));
}

// One entry for each cell, so entry i belongs to column from + i; -1 stands where no console
// attribute fits.
std::vector<int> PtySession::RowAttributes(int row, int from, int to) const {
  if (to <= 0) to = columns_;
  std::vector<int> attributes;
  for (int column = from; column <= to; ++column) attributes.push_back(AttributeAt(column, row));
  return attributes;
}

// libvterm's position counts from 0. Without libvterm the result is 0, which is no valid column.
int PtySession::CursorColumn() const {
#ifdef MERKO_HAVE_VTERM
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
#else
  return 0;
#endif
}

int PtySession::CursorRow() const {
#ifdef MERKO_HAVE_VTERM
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
#else
  return 0;
#endif
}

std::string PtySession::ScreenText() const {
  std::ostringstream out;
  for (int row = 1; row <= rows_; ++row) {
    std::string line = RowText(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Row numbers below 10 are padded so that the bars line up: " 9|" above "10|".
    out << (row < 10 ? " " : "") << row << "|" << line << "\n";
  }
  return out.str();
}

std::optional<termios> PtySession::TerminalModes() const {
  termios modes{};
  if (master_ < 0 || tcgetattr(master_, &modes) != 0) return std::nullopt;
  return modes;
}

// Comparing the last occurrences makes a second entry count: enter, leave, enter gives false. The
// terminal's own state must agree. Searching the collected bytes also finds a sequence that was
// split between two reads.
bool PtySession::LeftAltScreen() const {
  std::size_t entered = raw_.rfind(kEnterAltScreen);
  std::size_t left = raw_.rfind(kLeaveAltScreen);
  return entered != std::string::npos && left != std::string::npos && left > entered && !altScreen_;
}

std::string PtySession::OutputAfterAltScreen() const {
  std::size_t left = raw_.rfind(kLeaveAltScreen);
  if (left == std::string::npos) return {};
  return raw_.substr(left + kLeaveAltScreen.size());
}

}  // namespace merko::testing
