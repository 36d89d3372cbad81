#pragma once
// While one of these lives, the signals that end the program (interrupt, termination, hang-up,
// quit) wait; they take effect the moment it ends. For the steps that must not be cut in two: a
// save's write up to its cut-back, a delete's copy up to the rename that replaces the task file.

#include <csignal>

namespace merko {

class TerminatingSignalsHeld {
 public:
  TerminatingSignalsHeld();
  ~TerminatingSignalsHeld();
  TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
  TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

  // True when one of the signals has come meanwhile and waits to take effect at the end.
  [[nodiscard]] bool Waiting() const;
  // The signals stay held after this hold ends, for the rest of the process: those that have
  // come, and any that come, die with it. For a step whose success is final, after which the
  // program only reports it and ends: a signal then must not turn its success into a death.
  void KeepHeld() { kept_ = true; }

 private:
  sigset_t previous_{};
  bool kept_ = false;
};

}  // namespace merko
