#pragma once
// The signals that reach the program while it holds the terminal, and the process-wide state
// their handlers act on: Ctrl-C and the other ends give the terminal back and end the program by
// their signal, a crash gives it back before the signal takes its course, Ctrl-Z gives it back to
// the shell and takes it again on resumption, and a window change is only noted. The handlers
// use write(2), tcsetattr(3), ioctl(2), sigprocmask(2) and raise(3) alone, on modes and bytes put
// in place before them; the state is written once, by the start of the one terminal.

#include <signal.h>
#include <termios.h>

#include <csignal>
#include <string>

namespace merko {

// Holds Ctrl-Z back until the state its handler reads is all in place; answers the signal mask
// as it was.
[[nodiscard]] sigset_t HoldSuspension();
// Lets a suspension held back by HoldSuspension, which answered `before`, take its course.
void ReleaseSuspension(const sigset_t& before);

// Keeps the modes of the terminal behind standard input as they are now: the modes that every
// way out gives back.
void SaveTerminalModes();
// The modes the program reads keys in, which a resumption takes again.
void KeepProgramModes(const termios& modes);
// The bytes that give the terminal back (`restore`) and that take it again after a suspension
// (`resume`), with their padding dealt with.
void KeepTerminalSequences(std::string restore, std::string resume);

// Ctrl-Z gives the terminal back as it was and, on resumption, takes it again and raises the
// resumed flag.
void InstallSuspendHandler();
// The window-size signal raises the resized flag; the signals that end the program and the
// crashes give the terminal back first.
void InstallSignalHandlers();

// The program is on its way out: from now on a suspension no longer takes the terminal again
// behind the back of the code that gives it back.
void MarkEnding();
// Gives the terminal behind standard input the modes SaveTerminalModes kept, if it kept any.
void RestoreSavedModes();

// Raised by the suspension handler when the program runs again.
[[nodiscard]] volatile std::sig_atomic_t* ResumedFlag();
// Raised by the window-size signal, in place of ncurses' own handler.
[[nodiscard]] volatile std::sig_atomic_t* ResizedFlag();

}  // namespace merko
