#pragma once
// Num Lock of a Linux virtual console, the one keyboard whose lock state the program can set:
// switched on while the program holds the terminal, so that the keypad types digits, and off
// again whenever the terminal is given back. Elsewhere nothing is switched.

namespace merko {

// Switches Num Lock on, the first time only where it was off and the terminal is a Linux
// virtual console, whose descriptor is then kept for SwitchNumLock.
void EnableConsoleNumLock();

// Switches Num Lock of the console that EnableConsoleNumLock switched on, if any. Safe in a
// signal handler: two ioctl calls on the descriptor opened before.
void SwitchNumLock(bool on);

}  // namespace merko
