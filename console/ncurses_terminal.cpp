#include "console/ncurses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <clocale>
#include <ctime>

#include "console/cp437.h"
#include "console/io_error.h"

namespace merko {
namespace {

// The console's colour order (blue is 1, red 4) is not the terminal's (red 1, blue 4).
constexpr std::array<short, 8> kTerminalColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,
                                                  COLOR_CYAN,  COLOR_RED,     COLOR_MAGENTA,
                                                  COLOR_YELLOW, COLOR_WHITE};

constexpr const char* kTooSmall = "Bitte das Fenster auf mindestens 80 x 25 Zeichen vergrößern.";

bool active = false;
bool fullColour = false;
termios savedModes{};
bool haveSavedModes = false;
// Precomputed so that a signal handler can give the terminal back with write(2) alone.
std::string restoreSequence;

void AppendCap(std::string& out, const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  if (cap != nullptr && cap != reinterpret_cast<char*>(-1)) out += cap;
}

void RestoreFromSignal() {
  if (!restoreSequence.empty()) {
    ssize_t ignored = write(STDOUT_FILENO, restoreSequence.data(), restoreSequence.size());
    (void)ignored;
  }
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

void InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnTerminatingSignal;
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(s, &action, nullptr);
  action.sa_handler = OnCrashSignal;
  action.sa_flags = SA_RESETHAND;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &action, nullptr);
}

short PairFor(std::uint8_t attribute) {
  int fg = attribute & 0x0F;
  int bg = (attribute >> 4) & 0x07;
  if (fullColour) return static_cast<short>(1 + fg + 16 * bg);
  return static_cast<short>(1 + (fg & 7) + 8 * bg);
}

void InitColours() {
  if (!has_colors()) return;
  start_color();
  fullColour = COLORS >= 16 && COLOR_PAIRS > 16 * 8;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < (fullColour ? 16 : 8); ++fg) {
      short f = static_cast<short>(kTerminalColour[fg & 7] + (fg >= 8 ? 8 : 0));
      short b = kTerminalColour[bg];
      init_pair(static_cast<short>(fullColour ? 1 + fg + 16 * bg : 1 + fg + 8 * bg), f, b);
    }
  }
}

attr_t AttributesFor(std::uint8_t attribute) {
  attr_t a = A_NORMAL;
  if (!fullColour && (attribute & 0x08) != 0) a |= A_BOLD;
  if ((attribute & 0x80) != 0) a |= A_BLINK;
  return a;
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

NcursesTerminal::NcursesTerminal() {
  std::setlocale(LC_ALL, "");
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) haveSavedModes = true;
  initscr();
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(25);
  InitColours();
  // The line editor's Ctrl-S must reach the program: no XON/XOFF flow control. Saved as the
  // program mode so that ncurses brings it back after a suspension with Ctrl-Z.
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
  }
  restoreSequence.clear();
  AppendCap(restoreSequence, "sgr0");
  AppendCap(restoreSequence, "cnorm");
  AppendCap(restoreSequence, "rmcup");
  active = true;
  SetIoStopHook(&NcursesTerminal::Restore);
  InstallSignalHandlers();
}

NcursesTerminal::~NcursesTerminal() { Restore(); }

void NcursesTerminal::Restore() {
  if (!active) return;
  active = false;
  endwin();
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
}

bool NcursesTerminal::LargeEnough() const {
  return COLS >= ScreenModel::kColumns && LINES >= ScreenModel::kRows;
}

void NcursesTerminal::ShowTooSmall() {
  erase();
  attrset(A_NORMAL);
  mvaddnstr(0, 0, kTooSmall, -1);
  drawnValid_ = false;  // the note has taken the cells' place
  showingNote_ = true;
  refresh();
}

void NcursesTerminal::Draw(const ScreenModel& screen, bool all) {
  const bool colours = has_colors();
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      Cell& drawn =
          drawn_[static_cast<std::size_t>((row - 1) * ScreenModel::kColumns + column - 1)];
      if (!all && drawnValid_ && drawn == cell) continue;
      drawn = cell;
      wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.Code)), 0};
      cchar_t cc;
      setcchar(&cc, glyph, AttributesFor(cell.Attribute), colours ? PairFor(cell.Attribute) : 0,
               nullptr);
      mvadd_wch(row - 1, column - 1, &cc);
    }
  }
  drawnValid_ = true;
}

void NcursesTerminal::Present(const ScreenModel& screen) {
  last_ = &screen;
  if (!LargeEnough()) {
    ShowTooSmall();
    return;
  }
  if (showingNote_) {
    erase();
    showingNote_ = false;
  }
  // ncurses compares with what the terminal shows and sends only the changed cells.
  Draw(screen, false);
  curs_set(1);
  move(screen.AbsoluteCursorRow() - 1, screen.AbsoluteCursorColumn() - 1);
  refresh();
}

Key NcursesTerminal::NextKey() {
  for (;;) {
    wint_t value = 0;
    int kind = get_wch(&value);
    if (kind == ERR) {
      if (errno == EINTR) continue;
      // Standard input has gone (the terminal closed): nothing more can be typed.
      Restore();
      _exit(128 + SIGHUP);
    }
    if (kind == KEY_CODE_YES && value == KEY_RESIZE) {
      if (last_ != nullptr) {
        drawnValid_ = false;  // a new size may have cut cells off
        clearok(curscr, TRUE);
        Present(*last_);
      }
      continue;
    }
    Key key;
    if (DecodeCursesKey(kind == KEY_CODE_YES, static_cast<std::uint32_t>(value), key)) {
      if (!LargeEnough()) continue;  // nothing is typed blind behind the note
      return key;
    }
  }
}

void NcursesTerminal::Bell() { beep(); }

void NcursesTerminal::Tone(int hz) {
  (void)hz;
  // A terminal has no speaker of its own; its bell is the nearest sound.
  beep();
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
