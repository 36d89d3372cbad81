#pragma once
// The seam between the console model and whatever shows it: the real terminal on ncursesw, or
// the scripted terminal of the tests with its virtual clock.

#include <cstdint>

#include "console/screen.h"

namespace merko {

// A key as the PC keyboard reports it: a character code, or code 0 and the key's scan code
// (console/keys.h) for a key without one.
struct Key {
  std::uint8_t Code = 0;
  std::uint8_t Scan = 0;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Brings the terminal up to date with the model: changed cells and the cursor. The model's
  // marks (ScreenModel::ChangedRows) hold at least every cell written since the last Present of it.
  virtual void Present(const ScreenModel& screen) = 0;
  // Waits for the next key.
  virtual Key NextKey() = 0;
  // Waits at most `milliseconds` for the next key: true with the key in `key`, false when none
  // came in that time.
  virtual bool NextKeyWithin(int milliseconds, Key& key) = 0;
  // A clock in milliseconds that never goes back, for waits with a bound.
  [[nodiscard]] virtual std::int64_t Milliseconds() = 0;
  virtual void Bell() = 0;
  virtual void Tone(int hz) = 0;
  virtual void Wait(int milliseconds) = 0;
  // Switches the keyboard's Num Lock on where the platform allows it.
  virtual void EnableNumLock() {}
};

}  // namespace merko
