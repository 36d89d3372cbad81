#pragma once
// A terminal for tests: keys come from a script, waits advance a virtual clock, and the screen
// model is there to be read. When the script runs out, NextKey throws ScriptEnd, which ends the
// run under test; a wait for a key with a bound then waits out its time and gets none, as from a
// user who types nothing more.

#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace merko::testing {

struct ScriptEnd {};

class ScriptedTerminal final : public Terminal {
 public:
  // Every character of a UTF-8 text as a key (its CP437 code); "\r" is Return.
  ScriptedTerminal& Type(std::string_view utf8);
  // Text followed by Return.
  ScriptedTerminal& Line(std::string_view utf8);
  ScriptedTerminal& Key(std::uint8_t code, std::uint8_t scan = 0);
  ScriptedTerminal& Function(int number);  // F1..F10: 0 and their scan code
  ScriptedTerminal& Return() { return Key(keys::kReturn, keys::kScanReturn); }
  ScriptedTerminal& Escape() { return Key(keys::kEscape, keys::kScanEscape); }
  // Runs `action` when the script reaches this point (before the next key is taken).
  ScriptedTerminal& Then(std::function<void()> action);
  // The user types nothing for `milliseconds`: the keys after it come that much later on the
  // clock.
  ScriptedTerminal& Pause(int milliseconds);

  void Present(const ScreenModel& screen) override;
  merko::Key NextKey() override;
  bool NextKeyWithin(int milliseconds, merko::Key& key) override;
  [[nodiscard]] std::int64_t Milliseconds() override { return now_; }
  void Bell() override { bells_.push_back(now_); }
  void Tone(int hz) override { tones_.push_back({hz, now_}); }
  void Wait(int milliseconds) override;
  void EnableNumLock() override { numLock_ = true; }

  // Called at every Wait, before the clock advances: lets a test read what stands on the screen
  // while a message is shown.
  std::function<void(const ScreenModel&, int milliseconds)> OnWait;

  struct ToneEvent {
    int Hz;
    long long At;
  };
  [[nodiscard]] long long Now() const { return now_; }
  [[nodiscard]] const std::vector<long long>& Bells() const { return bells_; }
  [[nodiscard]] const std::vector<ToneEvent>& Tones() const { return tones_; }
  [[nodiscard]] const std::vector<int>& Waits() const { return waits_; }
  [[nodiscard]] bool NumLockEnabled() const { return numLock_; }
  [[nodiscard]] std::size_t KeysLeft() const { return script_.size(); }
  [[nodiscard]] int Presents() const { return presents_; }

 private:
  struct Step {
    merko::Key KeyValue;
    std::function<void()> Action;
    long long PauseMs = 0;
  };
  // Runs the actions at the head of the script.
  void RunActions();
  std::deque<Step> script_;
  long long now_ = 0;
  std::vector<long long> bells_;
  std::vector<ToneEvent> tones_;
  std::vector<int> waits_;
  const ScreenModel* screen_ = nullptr;
  bool numLock_ = false;
  int presents_ = 0;
};

}  // namespace merko::testing

namespace merko {

// Prints a key in a failure message: its character, or its two codes.
void PrintTo(const Key& key, std::ostream* out);

}  // namespace merko

namespace merko::testing {

// The cells of one screen row from column `from` to `to`, as UTF-8 glyphs.
[[nodiscard]] std::string RowText(const ScreenModel& screen, int row, int from = 1, int to = 80);
// The attributes of one row as a string of bytes, for checks of colour.
[[nodiscard]] std::vector<std::uint8_t> RowAttributes(const ScreenModel& screen, int row,
                                                      int from = 1, int to = 80);

}  // namespace merko::testing
