#pragma once
// A terminal for the benchmarks that run the solver through the console: it shows nothing, makes
// no sound, waits for nothing and answers every key wait with Return, so that a trace's pauses
// go on at once. A wait with a bound gets no key; its time passes on a clock of its own.

#include <cstdint>

#include "console/keys.h"
#include "console/terminal.h"

namespace merko::bench {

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

}  // namespace merko::bench
