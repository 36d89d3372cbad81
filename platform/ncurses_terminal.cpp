#include "platform/ncurses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "console/cp437.h"
#include "console/io_error.h"
#include "console/key_decoder.h"
#include "console/keys.h"
#include "platform/ncurses_byte_source.h"
#include "platform/terminal_fitness.h"

namespace merko {
namespace {

// The console's colour order (blue is 1, red 4) is not the terminal's (red 1, blue 4).
constexpr std::array<int, 8> kTerminalColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

constexpr std::string_view kTooSmall =
    "Bitte das Fenster auf mindestens 80 x 25 Zeichen vergrößern.";
constexpr std::string_view kHowToLeave = "ESC beendet das Programm";

// How long a terminal asked to grow has to answer with its new size.
constexpr int kResizeWaitMs = 500;

bool active = false;
// Set once the program is on its way out: from then on a suspension no longer takes the
// terminal again behind the back of the code that gives it back.
volatile std::sig_atomic_t ending = 0;
termios savedModes{};
bool haveSavedModes = false;
termios programModes{};
bool haveProgramModes = false;
// Precomputed so that a signal handler can give the terminal back, and take it again after a
// suspension, with write(2) and tcsetattr(3) alone.
std::string restoreSequence;
std::string resumeSequence;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t resized = 0;
// The Linux virtual console whose Num Lock start-up switched on, -1 when it switched none on.
int numLockConsole = -1;

// Safe in a signal handler: two ioctl calls on a descriptor opened before.
void SwitchNumLock(bool on) {
  if (numLockConsole < 0) return;
  char flags = 0;
  if (ioctl(numLockConsole, KDGKBLED, &flags) != 0) return;
  const auto bits = static_cast<unsigned char>(flags);
  // The kernel takes the flags as an unsigned long by value.
  const unsigned long changed = on ? bits | K_NUMLOCK : bits & ~static_cast<unsigned>(K_NUMLOCK);
  ioctl(numLockConsole, KDSKBLED, changed);
}

void WriteRawTo(int fd, const std::string& bytes) {
  if (bytes.empty()) return;
  ssize_t ignored = write(fd, bytes.data(), bytes.size());
  (void)ignored;
}

void WriteRaw(const std::string& bytes) { WriteRawTo(STDOUT_FILENO, bytes); }

void RestoreFromSignal() {
  WriteRaw(restoreSequence);
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
  SwitchNumLock(false);
}

// Ends the process by `signal` itself, as though it had not been caught: the parent sees the
// program killed by it, so that a shell loop around it stops at Ctrl-C, and the shell shows
// 128 + n. Safe in a signal handler.
[[noreturn]] void DieBy(int signal) {
  std::signal(signal, SIG_DFL);
  raise(signal);
  // The signal is blocked while its handler runs; unblocked, it ends the process right here.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  _exit(128 + signal);
}

void OnTerminatingSignal(int signal) {
  ending = 1;
  RestoreFromSignal();
  // Ctrl-C ends the program like the break key.
  DieBy(signal);
}

void OnCrashSignal(int signal) {
  ending = 1;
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
  // The program is giving the terminal back for good; taking it again here would leave it raw.
  if (ending != 0) return;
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
  SwitchNumLock(true);
  resumed = 1;
  errno = savedErrno;
}

// In place of ncurses' own handler, whose resize only a key read already waiting would see.
void OnResize(int /*signal*/) { resized = 1; }

void InstallSignalHandlers() {
  struct sigaction resize {};
  sigemptyset(&resize.sa_mask);
  // No SA_RESTART: the waiting key read returns, so that the new size is drawn at once.
  resize.sa_handler = OnResize;
  sigaction(SIGWINCH, &resize, nullptr);

  struct sigaction action {};
  // While a handler gives the terminal back, neither a suspension nor a second end may run
  // inside it: Ctrl-C and Ctrl-Z in quick succession would otherwise take the terminal again.
  sigemptyset(&action.sa_mask);
  for (int s : {SIGTSTP, SIGCONT, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, s);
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

// The terminfo string as the database holds it, padding marks ("$<5>") included.
std::string RawCap(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  const auto notString = reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
  if (cap == nullptr || cap == notString) return {};
  return cap;
}

std::string* paddedOut = nullptr;

int AppendToPadded(int c) {
  paddedOut->push_back(static_cast<char>(c));
  return c;
}

// The bytes that `code` (a terminfo string, parameters already put in) sends: tputs turns its
// padding marks into the pad characters the line needs, or into nothing where the terminal
// needs none, so that no mark reaches the screen as text.
std::string Padded(const std::string& code) {
  if (code.empty()) return {};
  std::string out;
  paddedOut = &out;
  tputs(code.c_str(), 1, AppendToPadded);
  paddedOut = nullptr;
  return out;
}

std::string Cap(const char* name) { return Padded(RawCap(name)); }

// What the terminal description loaded last (setupterm, newterm) offers.
TerminalCapabilities LoadedCapabilities() {
  TerminalCapabilities capabilities;
  capabilities.Known = true;
  capabilities.CursorAddressing = !RawCap("cup").empty();
  capabilities.ColourCodes = !RawCap("setaf").empty() && !RawCap("setab").empty();
  capabilities.Colours = std::max(0, tigetnum(const_cast<char*>("colors")));
  capabilities.ReverseVideo = !RawCap("rev").empty();
  return capabilities;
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

// The terminal's own codes from terminfo: 16 colours where it has them, else 8 with bold for the
// bright foregrounds; blink as blink.
TerminalCodes TerminfoCodes() {
  TerminalCodes codes;
  // The parameters go in first; the padding marks are dealt with in the result.
  std::string cup = RawCap("cup");
  codes.Move = [cup](int row, int column) -> std::string {
    if (cup.empty()) return {};
    return Padded(tiparm(cup.c_str(), row, column));
  };
  std::string sgr0 = Cap("sgr0"), setaf = RawCap("setaf"), setab = RawCap("setab");
  std::string blink = Cap("blink"), bold = Cap("bold"), rev = Cap("rev");
  const TerminalCapabilities capabilities = LoadedCapabilities();
  const bool sixteen = capabilities.Colours >= 16;
  const bool colour = UsesColours(capabilities, std::getenv("NO_COLOR"));
  codes.Attribute = [=](std::uint8_t attribute) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    std::string out = sgr0;
    if (colour) {
      int f = kTerminalColour[fg & 7] + (sixteen && fg >= 8 ? 8 : 0);
      out += Padded(tiparm(setaf.c_str(), f));
      out += Padded(tiparm(setab.c_str(), static_cast<int>(kTerminalColour[bg])));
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

NcursesTerminal::NcursesTerminal() : keyboard_(&resumed, &resized) {
  // A suspension waits until the sequences and modes its handler reads are all in place: a Ctrl-Z
  // in the middle of the start would otherwise have the handler read them half written.
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &suspend, &before);
  std::setlocale(LC_ALL, "");
  AskToGrow();
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) haveSavedModes = true;
  // Installed before ncurses starts, so that ncurses leaves suspension to this terminal.
  InstallSuspendHandler();
  // newterm, not initscr: a terminal that cannot be opened is refused in this program's words.
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    const std::string line = RefusalLine(TerminalName(), TerminalLack::Description);
    WriteRawTo(STDERR_FILENO, line);
    _exit(kTerminalRefusedStatus);
  }
  SetKeyboardModes();
  set_escdelay(kEscapeDelay);
  // The line editor's Ctrl-S must reach the program: no XON/XOFF flow control. Ctrl-\ is a key
  // like any other, not the quit signal that would end the program without the end question;
  // the interrupt stays, so that Ctrl-C still ends it.
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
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
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

NcursesTerminal::~NcursesTerminal() { Restore(); }

void NcursesTerminal::Restore() {
  ending = 1;
  if (!active) return;
  active = false;
  WriteRaw(Cap("sgr0"));
  endwin();
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
  SwitchNumLock(false);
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
  if (numLockConsole >= 0) {
    SwitchNumLock(true);
    return;
  }
  // Only a Linux virtual console has a keyboard whose lock state can be set from here. A Num
  // Lock that is on already has nothing to be put back.
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  char flags = 0;
  if (ioctl(fd, KDGKBLED, &flags) != 0 || (flags & K_NUMLOCK) != 0) {
    close(fd);
    return;
  }
  numLockConsole = fd;
  SwitchNumLock(true);
}

}  // namespace merko
