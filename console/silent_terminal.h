#pragma once
// The terminal of a solve that has no screen (the text commands' --solve, the benchmarks): it
// shows nothing, makes no sound, waits for nothing and answers every key wait with Return, so
// that nothing can wait and a trace's pauses go on at once. A wait with a bound gets no key; its
// time passes on a clock of its own.

#include <cstdint>

#include "console/keys.h"
#include "console/terminal.h"

namespace merko {

class SilentTerminal final : public Terminal {
 public:
  void Present(const ScreenModel&) override {}
  Key NextKey() override { return {keys::kReturn, keys::kScanReturn}; }
  bool NextKeyWithin(int milliseconds, Key&) override {
    now_ += milliseconds;
    return false;
  }
  std::int64_t Milliseconds() override { return now_; }
  void Bell() override {}
  void Tone(int) override {}
  void Wait(int milliseconds) override { now_ += milliseconds; }

 private:
  std::int64_t now_ = 0;
};

}  // namespace merko
