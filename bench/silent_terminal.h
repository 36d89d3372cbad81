#pragma once
// A terminal for the benchmarks that run the solver through the console: it shows nothing, makes
// no sound, waits for nothing and answers every key wait with Return, so that a trace's pauses
// go on at once.

#include "console/keys.h"
#include "console/terminal.h"

namespace merko::bench {

class SilentTerminal final : public Terminal {
 public:
  void Present(const ScreenModel&) override {}
  Key NextKey() override { return {keys::kReturn, keys::kScanReturn}; }
  void Bell() override {}
  void Tone(int) override {}
  void Wait(int) override {}
};

}  // namespace merko::bench
