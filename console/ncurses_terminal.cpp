#include "console/ncurses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <ctime>

#include "console/cp437.h"
#include "console/io_error.h"

namespace merko {
namespace {

// The console's colour order (blue is 1, red 4) is not the terminal's (red 1, blue 4).
constexpr std::array<int, 8> kTerminalColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

constexpr const char* kTooSmall = "Bitte das Fenster auf mindestens 80 x 25 Zeichen vergrößern.";

bool active = false;
termios savedModes{};
bool haveSavedModes = false;
termios programModes{};
bool haveProgramModes = false;
// Precomputed so that a signal handler can give the terminal back, and take it again after a
// suspension, with write(2) and tcsetattr(3) alone.
std::string restoreSequence;
std::string resumeSequence;
volatile std::sig_atomic_t resumed = 0;

void WriteRaw(const std::string& bytes) {
  if (bytes.empty()) return;
  ssize_t ignored = write(STDOUT_FILENO, bytes.data(), bytes.size());
  (void)ignored;
}

void RestoreFromSignal() {
  WriteRaw(restoreSequence);
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
}

void OnTerminatingSignal(int signal) {
  RestoreFromSignal();
  // Ctrl-C ends the program like the break key; the status tells which signal it was.
  _exit(128 + signal);
}

void OnCrashSignal(int signal) {
  RestoreFromSignal();
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void OnSuspend(int signal);

void InstallSuspendHandler() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the waiting key read returns, so that the screen is drawn anew at once.
  action.sa_handler = OnSuspend;
  sigaction(SIGTSTP, &action, nullptr);
}

// Ctrl-Z: the shell gets its terminal back as it was; on resumption the program takes it again
// and the next key wait redraws every cell.
void OnSuspend(int signal) {
  int savedErrno = errno;
  RestoreFromSignal();
  std::signal(signal, SIG_DFL);
  // The signal is blocked while its handler runs; unblocked, it stops the process right here.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  // Continued.
  InstallSuspendHandler();
  if (haveProgramModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &programModes);
  WriteRaw(resumeSequence);
  resumed = 1;
  errno = savedErrno;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnTerminatingSignal;
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(s, &action, nullptr);
  action.sa_handler = OnCrashSignal;
  action.sa_flags = SA_RESETHAND;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &action, nullptr);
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

std::string Cap(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr marks a capability that is no string so
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return {};
  return cap;
}

// The terminal's own codes from terminfo: 16 colours where it has them, else 8 with bold for the
// bright foregrounds; blink as blink.
TerminalCodes TerminfoCodes() {
  TerminalCodes codes;
  std::string cup = Cap("cup");
  codes.Move = [cup](int row, int column) -> std::string {
    if (cup.empty()) return {};
    return tiparm(cup.c_str(), row, column);
  };
  std::string sgr0 = Cap("sgr0"), setaf = Cap("setaf"), setab = Cap("setab");
  std::string blink = Cap("blink"), bold = Cap("bold"), rev = Cap("rev");
  const bool sixteen = tigetnum(const_cast<char*>("colors")) >= 16;
  const bool colour = !setaf.empty() && !setab.empty();
  codes.Attribute = [=](std::uint8_t attribute) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    std::string out = sgr0;
    if (colour) {
      int f = kTerminalColour[fg & 7] + (sixteen && fg >= 8 ? 8 : 0);
      out += tiparm(setaf.c_str(), f);
      out += tiparm(setab.c_str(), static_cast<int>(kTerminalColour[bg]));
      if (!sixteen && fg >= 8) out += bold;
    } else if (bg != 0) {
      out += rev;
    }
    if ((attribute & 0x80) != 0) out += blink;
    return out;
  };
  codes.Clear = Cap("clear");
  return codes;
}

}  // namespace

bool DecodeCursesKey(bool isKeyCode, std::uint32_t value, Key& key) {
  if (isKeyCode) {
    if (value >= static_cast<std::uint32_t>(KEY_F(1)) &&
        value <= static_cast<std::uint32_t>(KEY_F(10))) {
      key = {0, static_cast<std::uint8_t>(59 + value - KEY_F(1))};
      return true;
    }
    switch (value) {
      case KEY_F(11): key = {0, 133}; return true;
      case KEY_F(12): key = {0, 134}; return true;
      case KEY_UP: key = {0, 72}; return true;
      case KEY_DOWN: key = {0, 80}; return true;
      case KEY_LEFT: key = {0, 75}; return true;
      case KEY_RIGHT: key = {0, 77}; return true;
      case KEY_HOME: key = {0, 71}; return true;
      case KEY_END: key = {0, 79}; return true;
      case KEY_PPAGE: key = {0, 73}; return true;
      case KEY_NPAGE: key = {0, 81}; return true;
      case KEY_IC: key = {0, 82}; return true;
      case KEY_DC: key = {0, 83}; return true;
      case KEY_BACKSPACE: key = {8, 14}; return true;
      case KEY_ENTER: key = {13, 28}; return true;
      default: return false;
    }
  }
  if (value == '\n' || value == '\r') {
    key = {13, 28};
    return true;
  }
  if (value == 127) {
    key = {8, 14};
    return true;
  }
  if (value == 0) {
    // Ctrl-@ (Ctrl-Space): the PC keyboard gives it no character code, only its scan code 3. A
    // code 0 without a scan code would make the next ReadKey report an extended key 0.
    key = {0, 3};
    return true;
  }
  if (value < 32) {
    key = {static_cast<std::uint8_t>(value), 0};
    return true;
  }
  int code = UnicodeToCp437(static_cast<char32_t>(value));
  if (code < 0) return false;
  key = {static_cast<std::uint8_t>(code), 0};
  return true;
}

void SetKeyboardModes() {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
}

NcursesTerminal::NcursesTerminal() {
  std::setlocale(LC_ALL, "");
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) haveSavedModes = true;
  // Installed before ncurses starts, so that ncurses leaves suspension to this terminal.
  InstallSuspendHandler();
  initscr();
  SetKeyboardModes();
  set_escdelay(25);
  // The line editor's Ctrl-S must reach the program: no XON/XOFF flow control.
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
    programModes = modes;
    haveProgramModes = true;
  }
  // ncurses takes the terminal (alternate screen, keypad mode) with this one refresh; from here
  // on it only decodes keys, and the painter draws.
  refresh();
  painter_ = std::make_unique<ScreenPainter>(TerminfoCodes());
  restoreSequence = Cap("sgr0") + Cap("cnorm") + Cap("rmcup");
  resumeSequence = Cap("smcup") + Cap("smkx") + Cap("cnorm");
  active = true;
  SetIoStopHook(&NcursesTerminal::Restore);
  InstallSignalHandlers();
}

NcursesTerminal::~NcursesTerminal() { Restore(); }

void NcursesTerminal::Restore() {
  if (!active) return;
  active = false;
  WriteRaw(Cap("sgr0"));
  endwin();
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
}

bool NcursesTerminal::LargeEnough() const {
  return COLS >= ScreenModel::kColumns && LINES >= ScreenModel::kRows;
}

void NcursesTerminal::Present(const ScreenModel& screen) {
  last_ = &screen;
  if (!LargeEnough()) {
    if (!showingNote_) {
      Send(Cap("sgr0") + Cap("clear") + kTooSmall);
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

// True when the terminal behind standard input has hung up or is gone.
static bool InputClosed() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) < 0) return false;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int AltScanCode(int ch) {
  // The PC keyboard's scan codes of the letter keys, row by row, and of Alt with the digits.
  static constexpr std::array<std::uint8_t, 26> kLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                            36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                            31, 20, 22, 47, 17, 45, 21, 44};
  if (ch >= 'a' && ch <= 'z') return kLetters[static_cast<std::size_t>(ch - 'a')];
  if (ch >= 'A' && ch <= 'Z') return kLetters[static_cast<std::size_t>(ch - 'A')];
  if (ch >= '1' && ch <= '9') return 120 + (ch - '1');
  if (ch == '0') return 129;
  return 0;
}

CursesRead ReadCursesKey(Key& key) {
  for (;;) {
    errno = 0;
    int value = wgetch(stdscr);
    if (value == ERR) return CursesRead::Nothing;
    if (value == KEY_RESIZE) return CursesRead::Resize;
    if (value >= KEY_MIN) {
      if (DecodeCursesKey(true, static_cast<std::uint32_t>(value), key)) return CursesRead::Key;
      continue;
    }
    if (value == 27) {
      // A terminal sends Alt with a key as ESC and that key together. ncurses has already waited
      // its escape delay, so a byte that is there at once belongs to the same key press.
      const bool wasNoDelay = is_nodelay(stdscr);
      nodelay(stdscr, TRUE);
      int next = wgetch(stdscr);
      nodelay(stdscr, wasNoDelay);
      if (next == ERR) {
        key = {27, 0};
        return CursesRead::Key;
      }
      if (next >= KEY_MIN) {
        ungetch(next);
        key = {27, 0};
        return CursesRead::Key;
      }
      // Alt and a letter or digit is a key without a character code, as on the PC; other
      // combinations are passed over.
      if (int scan = AltScanCode(next); scan != 0) {
        key = {0, static_cast<std::uint8_t>(scan)};
        return CursesRead::Key;
      }
      continue;
    }
    // A byte of UTF-8 text. A byte that starts no character (a Latin-1 terminal's ä, say) is
    // passed over, and a sequence cut short gives back the byte that cut it.
    auto lead = static_cast<std::uint32_t>(value);
    std::uint32_t ch = lead;
    int extra = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      ch = lead & 0x1F;
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      ch = lead & 0x0F;
      extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      ch = lead & 0x07;
      extra = 3;
    } else if (lead >= 0x80) {
      continue;
    }
    bool whole = true;
    for (int i = 0; i < extra; ++i) {
      int next = wgetch(stdscr);
      if (next == ERR) {
        whole = false;
        break;
      }
      if (next >= KEY_MIN || (next & 0xC0) != 0x80) {
        ungetch(next);
        whole = false;
        break;
      }
      ch = (ch << 6) | (static_cast<std::uint32_t>(next) & 0x3F);
    }
    if (whole && DecodeCursesKey(false, ch, key)) return CursesRead::Key;
  }
}

Key NcursesTerminal::NextKey() {
  int failedReads = 0;
  for (;;) {
    Key key;
    CursesRead read = ReadCursesKey(key);
    // A read cut short by a signal (a suspension, a resize) is no reason to stop; ncurses does
    // not always leave EINTR in errno then, so the flag of a resumption counts as well.
    const bool interrupted = errno == EINTR || resumed != 0;
    if (resumed != 0) {
      resumed = 0;
      Redraw();
    }
    switch (read) {
      case CursesRead::Nothing:
        if (interrupted || (!InputClosed() && ++failedReads < 100)) continue;
        // Standard input has gone (the terminal closed): nothing more can be typed.
        Restore();
        _exit(128 + SIGHUP);
      case CursesRead::Resize:
        // A new size may have cut cells off or shown the note: draw everything again, after
        // ncurses has had its own (blank) refresh of the resized screen.
        refresh();
        Redraw();
        continue;
      case CursesRead::Key:
        if (!LargeEnough()) continue;  // nothing is typed blind behind the note
        return key;
    }
  }
}

void NcursesTerminal::Bell() { Send(Cap("bel")); }

void NcursesTerminal::Tone(int hz) {
  (void)hz;
  // A terminal has no speaker of its own; its bell is the nearest sound.
  Bell();
}

void NcursesTerminal::Wait(int milliseconds) {
  timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

void NcursesTerminal::EnableNumLock() {
  // Only a Linux virtual console has a keyboard whose lock state can be set from here.
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (fd < 0) return;
  char leds = 0;
  if (ioctl(fd, KDGKBLED, &leds) == 0) ioctl(fd, KDSKBLED, leds | K_NUMLOCK);
  close(fd);
}

}  // namespace merko
