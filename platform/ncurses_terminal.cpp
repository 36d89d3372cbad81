#include "platform/ncurses_terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "console/cp437.h"
#include "console/io_error.h"
#include "console/key_decoder.h"
#include "console/keys.h"
#include "platform/ncurses_byte_source.h"
#include "platform/num_lock.h"
#include "platform/terminal_fitness.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo_codes.h"

namespace merko {
namespace {

constexpr std::string_view kTooSmall =
    "Bitte das Fenster auf mindestens 80 x 25 Zeichen vergrößern.";
constexpr std::string_view kHowToLeave = "ESC beendet das Programm";

// How long a terminal asked to grow has to answer with its new size.
constexpr int kResizeWaitMs = 500;

// Set by the one construction the process allows (see the class).
bool constructed = false;
// True while the terminal is the program's: from the end of the start until it is given back.
bool active = false;

void WriteRawTo(int fd, const std::string& bytes) {
  if (bytes.empty()) return;
  ssize_t ignored = write(fd, bytes.data(), bytes.size());
  (void)ignored;
}

// Writes all of `bytes` to the terminal.
void Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

std::string TerminalName() {
  const char* name = std::getenv("TERM");
  return name == nullptr ? std::string() : std::string(name);
}

// A terminal smaller than the screen that understands xterm's window operations is asked to
// grow, before the screen is taken; the start waits a little for its SIGWINCH, which then needs
// no handler: ncurses reads the new size when it starts.
void AskToGrow() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return;
  const std::string name = TerminalName();
  if (ResizeRequest(name, size.ws_col, size.ws_row).empty()) return;
  sigset_t winch;
  sigset_t before;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  sigprocmask(SIG_BLOCK, &winch, &before);
  Send(ResizeRequest(name, size.ws_col, size.ws_row));
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long deadline = now.tv_sec * 1000LL + now.tv_nsec / 1000000 + kResizeWaitMs;
  // A terminal may change one side at a time: wait until both suffice or the time is up.
  while (!ResizeRequest(name, size.ws_col, size.ws_row).empty()) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long rest = deadline - (now.tv_sec * 1000LL + now.tv_nsec / 1000000);
    if (rest <= 0) break;
    const timespec wait{static_cast<time_t>(rest / 1000),
                        static_cast<long>(rest % 1000) * 1000000L};
    if (sigtimedwait(&winch, nullptr, &wait) < 0 && errno != EINTR) break;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) break;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The note shown instead of the screen on a terminal too small for it: what to do, and, on
// the row after the first text however it wraps at `width` columns, how to leave.
std::string NoteText(int width) {
  // One CP437 byte per character the text shows.
  const auto glyphs = static_cast<int>(Cp437FromUtf8(kTooSmall).size());
  const int row = width > 0 ? (glyphs + width - 1) / width : 1;
  std::string text(kTooSmall);
  const std::string cup = RawCap("cup");
  text += Padded(tiparm(cup.c_str(), row, 0));
  return text += kHowToLeave;
}

// ncurses starts on the terminal, newterm rather than initscr: a terminal that cannot be opened
// is refused in this program's words.
void StartCurses() {
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    const std::string line = RefusalLine(TerminalName(), TerminalLack::Description);
    WriteRawTo(STDERR_FILENO, line);
    _exit(kTerminalRefusedStatus);
  }
  SetKeyboardModes();
  set_escdelay(kEscapeDelay);
}

// The line editor's Ctrl-S must reach the program: no XON/XOFF flow control. Ctrl-\ is a key
// like any other, not the quit signal that would end the program without the end question;
// the interrupt stays, so that Ctrl-C still ends it.
void SetProgramModes() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
  KeepProgramModes(modes);
}

// From here on every way out gives the terminal back: the signal handlers with the bytes kept
// here, the destructor and the I/O error stop through Restore.
void PrepareGivingBack() {
  std::string restore = Cap("sgr0") + Cap("cnorm") + Cap("rmcup");
  std::string resume = Cap("smcup") + Cap("smkx") + Cap("cnorm");
  KeepTerminalSequences(std::move(restore), std::move(resume));
  active = true;
  SetIoStopHook(&NcursesTerminal::Restore);
}

}  // namespace

std::optional<std::string> NcursesTerminal::Refusal() {
  const std::string name = TerminalName();
  TerminalCapabilities capabilities;
  int error = 0;
  // With an error slot setupterm says nothing itself; the description is only looked at.
  if (!name.empty() && setupterm(name.c_str(), STDOUT_FILENO, &error) == OK) {
    capabilities = LoadedCapabilities();
    del_curterm(cur_term);
  }
  const TerminalLack lack = LackOf(capabilities);
  if (lack == TerminalLack::Nothing) return std::nullopt;
  return RefusalLine(name, lack);
}

NcursesTerminal::NcursesTerminal() : keyboard_(ResumedFlag(), ResizedFlag()) {
  // The signal state is the process's: a second terminal would take over the first one's.
  if (constructed) std::abort();
  constructed = true;
  // A Ctrl-Z in the middle of the start would have its handler read the state half written.
  const sigset_t before = HoldSuspension();
  // ncursesw learns the terminal's character set from the locale as it starts.
  std::setlocale(LC_ALL, "");
  // Before ncurses starts, so that it starts with the size the terminal grew to.
  AskToGrow();
  // The modes every way out gives back are those from before the start.
  SaveTerminalModes();
  // Installed before ncurses starts, so that ncurses leaves suspension to this terminal.
  InstallSuspendHandler();
  // From here on the terminal is ncurses', in the modes the keys are read in.
  StartCurses();
  // Ctrl-S and Ctrl-\ are keys, not flow control or the quit signal.
  SetProgramModes();
  // The alternate screen is shown, and the painter gets the terminal's codes.
  TakeScreen();
  // Every way out from here on gives the terminal back, the I/O error stop included.
  PrepareGivingBack();
  // Last, so that no handler runs before the state it reads is in place.
  InstallSignalHandlers();
  ReleaseSuspension(before);
}

NcursesTerminal::~NcursesTerminal() { Restore(); }

void NcursesTerminal::Restore() {
  MarkEnding();
  if (!active) return;
  active = false;
  WriteRawTo(STDOUT_FILENO, Cap("sgr0"));
  endwin();
  RestoreSavedModes();
  SwitchNumLock(false);
}

// ncurses takes the terminal (alternate screen, keypad mode) with this one refresh; from here
// on it only decodes keys, and the painter draws.
void NcursesTerminal::TakeScreen() {
  refresh();
  painter_ = std::make_unique<ScreenPainter>(TerminfoCodes());
}

bool NcursesTerminal::LargeEnough() const {
  return COLS >= ScreenModel::kColumns && LINES >= ScreenModel::kRows;
}

void NcursesTerminal::Present(const ScreenModel& screen) {
  ForgetTheCellsIfResumed();
  last_ = &screen;
  if (!LargeEnough()) {
    if (!showingNote_) {
      Send(Cap("sgr0") + Cap("clear") + NoteText(COLS));
      showingNote_ = true;
      painter_->Forget();
    }
    return;
  }
  showingNote_ = false;
  Send(painter_->Frame(screen));
}

void NcursesTerminal::Redraw() {
  painter_->Forget();
  showingNote_ = false;
  if (last_ != nullptr) Present(*last_);
}

// Resumed while the program was at work: the terminal shows what the shell left, and the next
// frame draws every cell.
void NcursesTerminal::ForgetTheCellsIfResumed() {
  if (!keyboard_.TakeResumption()) return;
  painter_->Forget();
  showingNote_ = false;
}

// Resumed while a message stands or a tone sounds: the screen comes back at once, not when the
// wait is over.
void NcursesTerminal::RedrawIfResumed() {
  if (keyboard_.TakeResumption()) Redraw();
}

// True when the terminal behind standard input has hung up or is gone.
static bool InputClosed() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) < 0) return false;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

Key NcursesTerminal::NextKey() {
  int failedReads = 0;
  for (;;) {
    Key key;
    KeyRead read = ReadTerminalKey(keyboard_, key);
    // A read cut short by a signal (a resize) is no reason to stop.
    const bool interrupted = errno == EINTR;
    switch (read) {
      case KeyRead::Nothing:
        if (interrupted || (!InputClosed() && ++failedReads < 100)) continue;
        // Standard input has gone (the terminal closed): nothing more can be typed.
        Restore();
        _exit(128 + SIGHUP);
      case KeyRead::Resume:
        // The terminal was the shell's meanwhile: its contents are unknown.
        Redraw();
        continue;
      case KeyRead::Resize:
        // A new size may have cut cells off or shown the note: draw everything again, after
        // ncurses has had its own (blank) refresh of the resized screen.
        refresh();
        Redraw();
        continue;
      case KeyRead::Key:
        if (LargeEnough()) return key;
        // Nothing is typed blind behind the note; ESC, as the note says, ends the program. No
        // file is open while a key is awaited.
        if (key.Code == keys::kEscape && key.Scan == 0) {
          Restore();
          _exit(0);
        }
        continue;
    }
  }
}

// As NextKey, but the wait ends when the time is up; the keyboard is read with ncurses' own
// time-out, so that the bytes of a key sequence it holds already are not missed.
bool NcursesTerminal::NextKeyWithin(int milliseconds, Key& key) {
  const std::int64_t deadline = Milliseconds() + std::max(0, milliseconds);
  const int delay = wgetdelay(stdscr);
  for (;;) {
    const std::int64_t rest = deadline - Milliseconds();
    if (rest <= 0) return false;
    wtimeout(stdscr, static_cast<int>(rest));
    const KeyRead read = ReadTerminalKey(keyboard_, key);
    const bool interrupted = errno == EINTR;
    wtimeout(stdscr, delay);
    switch (read) {
      case KeyRead::Nothing:
        // The time is up or a signal came: the clock decides. Standard input that has gone
        // ends the program as in NextKey.
        if (!interrupted && InputClosed()) {
          Restore();
          _exit(128 + SIGHUP);
        }
        continue;
      case KeyRead::Resume: Redraw(); continue;
      case KeyRead::Resize:
        refresh();
        Redraw();
        continue;
      case KeyRead::Key:
        if (LargeEnough()) return true;
        if (key.Code == keys::kEscape && key.Scan == 0) {
          Restore();
          _exit(0);
        }
        continue;
    }
  }
}

std::int64_t NcursesTerminal::Milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void NcursesTerminal::Bell() { Send(Cap("bel")); }

void NcursesTerminal::Tone(int hz) {
  (void)hz;
  // A terminal has no speaker of its own; its bell is the nearest sound.
  Bell();
}

void NcursesTerminal::Wait(int milliseconds) {
  timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal cuts the sleep short; the wait goes on for the rest of its time.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) RedrawIfResumed();
}

void NcursesTerminal::EnableNumLock() {
  // Only a Linux virtual console has a keyboard whose lock state can be set from here.
  EnableConsoleNumLock();
}

}  // namespace merko
