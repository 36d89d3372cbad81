#include "store/terminating_signals.h"

#include <array>

namespace merko {
namespace {

constexpr std::array<int, 4> kEnding = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

TerminatingSignalsHeld::TerminatingSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kEnding) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

bool TerminatingSignalsHeld::Waiting() const {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int signal : kEnding) {
    // One that waited already before this hold keeps waiting after it.
    if (sigismember(&pending, signal) == 1 && sigismember(&previous_, signal) == 0) return true;
  }
  return false;
}

// Restoring the mask delivers what arrived meanwhile, before this returns.
TerminatingSignalsHeld::~TerminatingSignalsHeld() {
  if (!kept_) sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace merko
