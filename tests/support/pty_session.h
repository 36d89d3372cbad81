#pragma once
// End-to-end fixture: the real merko binary in a pseudo-terminal, with libvterm as the terminal
// that shows it.
//
//   PtySession session;                       // fresh temporary directory, nothing started yet
//   session.WriteFile("MERKO.DAT", bytes);    // optional: files the program finds at start
//   session.Start();
//   ASSERT_TRUE(session.WaitForText(25, "ESC:End"));
//   session.Press(PtyKey::Escape);
//   ...
//
// Synchronisation is always on output: WaitFor/WaitForText poll until a condition holds (with a
// deadline), Settle waits until no byte has come for a quiet period. Prefer WaitFor with a
// concrete expectation; Settle is for "nothing happens" checks and for spacing keys that must not
// run together (Esc followed by a letter would otherwise read as Alt+letter).

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace merko::testing {

// A deadline or quiet period of the end-to-end tests in milliseconds, multiplied by the factor in
// MERKO_TEST_TIME_FACTOR (1 when unset): a slow build, the sanitizers' say, gets more time.
[[nodiscard]] int TestTime(int milliseconds);

// Keys without a character of their own, sent as xterm sends them.
enum class PtyKey {
  Return,     // "\r"
  Escape,     // "\x1b"
  Backspace,  // "\x7f"
  Tab,        // "\t"
  F1,         // "\x1bOP"
  F2,         // "\x1bOQ"
  F3,         // "\x1bOR"
  F4,         // "\x1bOS"
  F5,         // "\x1b[15~"
  F6,         // "\x1b[17~"
  F7,         // "\x1b[18~"
  F8,         // "\x1b[19~"
  F9,         // "\x1b[20~"
  F10,        // "\x1b[21~"
  F11,        // "\x1b[23~"
  F12,        // "\x1b[24~"
  // The cursor keys follow the terminal's cursor-key mode ("\x1b[A" or, once the program has
  // switched the keypad to application mode, "\x1bOA"); the rest are fixed.
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  Insert,    // "\x1b[2~"
  Delete,    // "\x1b[3~"
  PageUp,    // "\x1b[5~"
  PageDown,  // "\x1b[6~"
};

// The bytes of a key that does not depend on the terminal's mode (every key but the cursor
// keys, Home and End, for which the normal-mode form is given).
[[nodiscard]] std::string KeyBytes(PtyKey key);

// One cell as the terminal shows it.
struct TermCell {
  std::string Glyph = " ";  // UTF-8; an empty cell reads as one blank
  int Foreground = -1;      // palette index 0..255, -1 for the terminal's default colour
  int Background = -1;      // likewise; -2 for either means a direct RGB colour
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
  bool Underline = false;
};

// The console attribute byte that the program draws a cell in, read back from the terminal:
// ANSI colours 0..7 (black, red, green, yellow, blue, magenta, cyan, white) become the console's
// order (black, blue, green, cyan, red, magenta, yellow, white), 8..15 are the bright ones, blink
// is bit 7. -1 when the cell cannot have come from an attribute: a default or RGB colour, a
// background brighter than 7, or reverse video.
[[nodiscard]] int ConsoleAttribute(const TermCell& cell);

struct PtyOptions {
  int Columns = 80;
  int Rows = 25;
  // Empty: a fresh temporary directory, removed with the session. Otherwise the program runs in
  // this directory, which the session leaves in place.
  std::string Directory;
  // Added to (or replacing entries of) the environment: TERM=xterm-256color, LANG=LC_ALL=C.UTF-8,
  // HOME=the directory, PATH, and the sanitizer options of the test process.
  std::vector<std::pair<std::string, std::string>> Environment;
  std::string Binary;                  // empty: the merko binary of this build
  std::vector<std::string> Arguments;  // the command line after the program name
  // Standard streams that go through a pipe instead of the terminal, as `merko > file` or
  // `merko < file` would have them: the output pipes are collected (PipedOutput,
  // PipedErrorOutput); the input pipe is held open and never written.
  bool InputFromPipe = false;
  bool OutputToPipe = false;
  bool ErrorOutputToPipe = false;
  // The terminal does what the program asks with xterm's CSI 8 ; rows ; columns t: it takes
  // that size, as Resize does. Otherwise it ignores the request, as most terminals do.
  bool AnswersResizeRequests = false;
  // A file-size limit in bytes (RLIMIT_FSIZE, as `ulimit -f` sets it), with SIGXFSZ at its
  // default action, as a shell starts the program under one.
  std::optional<unsigned long> FileSizeLimit;

  PtyOptions& WithWindow(int columns, int rows) {
    Columns = columns;
    Rows = rows;
    return *this;
  }
  PtyOptions& WithDirectory(std::string directory) {
    Directory = std::move(directory);
    return *this;
  }
  PtyOptions& WithEnvironment(std::string name, std::string value) {
    Environment.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  PtyOptions& WithArguments(std::vector<std::string> arguments) {
    Arguments = std::move(arguments);
    return *this;
  }
  PtyOptions& WithFileSizeLimit(unsigned long bytes) {
    FileSizeLimit = bytes;
    return *this;
  }
  PtyOptions& WithResizeRequestsAnswered() {
    AnswersResizeRequests = true;
    return *this;
  }
  PtyOptions& WithPipes(bool input, bool output, bool errorOutput) {
    InputFromPipe = input;
    OutputToPipe = output;
    ErrorOutputToPipe = errorOutput;
    return *this;
  }
};

class PtySession {
 public:
  explicit PtySession(PtyOptions options = {});
  ~PtySession();  // kills a program still running
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // --- Files in the program's directory (usable before Start) ---
  [[nodiscard]] const std::string& Directory() const { return directory_; }
  [[nodiscard]] std::string Path(std::string_view name) const;
  void WriteFile(std::string_view name, std::string_view bytes) const;
  [[nodiscard]] std::optional<std::string> ReadFile(std::string_view name) const;
  // Names of the entries in the directory, sorted.
  [[nodiscard]] std::vector<std::string> Files() const;

  // --- The program ---
  // Starts the binary; a failure to start is a test failure, and the result is false.
  bool Start();
  [[nodiscard]] pid_t Pid() const { return pid_; }
  void Signal(int signal) const;
  // Changes the window size of the pseudo-terminal (the program receives SIGWINCH) and of the
  // terminal.
  void Resize(int columns, int rows);
  // True once the program has ended within the deadline; output is read meanwhile.
  bool WaitForExit(int deadlineMs = 5000);
  [[nodiscard]] bool Exited() const { return exited_; }
  // The exit status of a normal end, -1 while running or after a signal.
  [[nodiscard]] int ExitCode() const;
  // The signal that ended the program, 0 if none.
  [[nodiscard]] int TermSignal() const;

  // --- Keys ---
  void Press(PtyKey key);
  void Type(std::string_view utf8);  // text as UTF-8 bytes; "\r" is Return
  void Ctrl(char letter);            // Ctrl-A .. Ctrl-Z
  void SendBytes(std::string_view bytes);

  // --- Waiting on output ---
  // Reads output until none has come for quietMs, or the deadline passes (then false).
  bool Settle(int quietMs = 150, int deadlineMs = 5000);
  // Reads output until the condition holds (true) or the deadline passes (false).
  bool WaitFor(const std::function<bool()>& condition, int deadlineMs = 5000);
  // Waits until the text stands in `row` (anywhere, or from column `column` when given).
  bool WaitForText(int row, std::string_view text, int column = 0, int deadlineMs = 5000);

  // --- The screen as the terminal shows it (1-based, column first) ---
  [[nodiscard]] int Columns() const { return columns_; }
  [[nodiscard]] int Rows() const { return rows_; }
  [[nodiscard]] TermCell CellAt(int column, int row) const;
  [[nodiscard]] std::string RowText(int row, int from = 1, int to = 0) const;
  [[nodiscard]] int AttributeAt(int column, int row) const;
  [[nodiscard]] std::vector<int> RowAttributes(int row, int from = 1, int to = 0) const;
  [[nodiscard]] int CursorColumn() const;
  [[nodiscard]] int CursorRow() const;
  // The whole screen as text, one line per row (for failure messages).
  [[nodiscard]] std::string ScreenText() const;
  [[nodiscard]] bool AltScreenActive() const { return altScreen_; }
  // The line discipline's modes as the program left them (echo, canonical input, flow control),
  // read through the master side; also after the program has ended.
  [[nodiscard]] std::optional<termios> TerminalModes() const;

  // --- The bytes the program wrote ---
  [[nodiscard]] const std::string& RawOutput() const { return raw_; }
  // True when the alternate screen was entered and has been left again.
  [[nodiscard]] bool LeftAltScreen() const;
  // Everything written after the last switch back from the alternate screen (empty when the
  // switch never came).
  [[nodiscard]] std::string OutputAfterAltScreen() const;
  // What came through the output pipes (empty when the stream is on the terminal); whole once
  // WaitForExit has returned true.
  [[nodiscard]] const std::string& PipedOutput() const { return pipedOutput_; }
  [[nodiscard]] const std::string& PipedErrorOutput() const { return pipedErrorOutput_; }

 private:
  // Reads what is there within waitMs; returns the number of bytes read.
  std::size_t Pump(int waitMs);
  // Reads what the output pipes hold now; with `untilClosed`, until the program's ends close.
  std::size_t PumpPipes(bool untilClosed);
  void Reap(bool block);
  friend struct PtySessionAccess;  // the terminal's callbacks

  PtyOptions options_;
  std::string directory_;
  bool ownDirectory_ = false;
  int columns_ = 80;
  int rows_ = 25;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  bool outputClosed_ = false;
  std::string raw_;
  int outputPipe_ = -1;  // read ends, -1 when the stream is on the terminal or closed
  int errorOutputPipe_ = -1;
  int inputPipe_ = -1;  // the write end, held open
  std::string pipedOutput_;
  std::string pipedErrorOutput_;
  // A size the program asked for, taken once the terminal has read the bytes that asked.
  std::optional<std::pair<int, int>> requestedSize_;  // columns, rows
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool altScreen_ = false;
};

}  // namespace merko::testing
