#include "platform/terminal_signals.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/num_lock.h"

namespace merko {
namespace {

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

void WriteRaw(const std::string& bytes) {
  if (bytes.empty()) return;
  ssize_t ignored = write(STDOUT_FILENO, bytes.data(), bytes.size());
  (void)ignored;
}

void RestoreFromSignal() {
  WriteRaw(restoreSequence);
  RestoreSavedModes();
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

}  // namespace

sigset_t HoldSuspension() {
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &suspend, &before);
  return before;
}

void ReleaseSuspension(const sigset_t& before) { sigprocmask(SIG_SETMASK, &before, nullptr); }

void SaveTerminalModes() {
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) haveSavedModes = true;
}

void KeepProgramModes(const termios& modes) {
  programModes = modes;
  haveProgramModes = true;
}

void KeepTerminalSequences(std::string restore, std::string resume) {
  restoreSequence = std::move(restore);
  resumeSequence = std::move(resume);
}

void InstallSuspendHandler() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the waiting key read returns, so that the screen is drawn anew at once.
  action.sa_handler = OnSuspend;
  sigaction(SIGTSTP, &action, nullptr);
}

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

void MarkEnding() { ending = 1; }

void RestoreSavedModes() {
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
}

volatile std::sig_atomic_t* ResumedFlag() { return &resumed; }

volatile std::sig_atomic_t* ResizedFlag() { return &resized; }

}  // namespace merko
