#include "store/terminating_signals.h"

#include <initializer_list>

namespace merko {

TerminatingSignalsHeld::TerminatingSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

// Restoring the mask delivers what arrived meanwhile, before this returns.
TerminatingSignalsHeld::~TerminatingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace merko
