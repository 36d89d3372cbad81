#pragma once
// The keyboard as ncurses reads it: keypad decoding by the terminal type's own key sequences,
// every other byte passed on as it came.

#include <csignal>
#include <vector>

#include "console/byte_source.h"

namespace merko {

// The keyboard modes the program reads keys in, on the current ncurses screen: single keys without
// echo, keypad decoding, eight-bit bytes.
void SetKeyboardModes();

// The unit of an ncurses key code (KEY_F(1) …, KEY_RESIZE); OtherKey for a code the program does
// not know.
[[nodiscard]] KeyUnit UnitFromCurses(int code);

// Reads the current ncurses screen (started, in the keyboard modes). `resumed`, where given, is
// the flag the suspension handler raises when the program runs again; the next unit read is then
// Resume. `resized`, where given, is the flag the window-size signal raises in place of ncurses'
// own handler; the next unit read is then Resize. Nothing also leaves errno as the read left it
// (EINTR for a signal).
class NcursesByteSource final : public ByteSource {
 public:
  explicit NcursesByteSource(volatile std::sig_atomic_t* resumed = nullptr,
                             volatile std::sig_atomic_t* resized = nullptr)
      : resumed_(resumed), resized_(resized) {}

  int Get() override;
  int GetWithin(int milliseconds) override;
  void Unget(int unit) override { pending_.push_back(unit); }

 private:
  int Read();
  bool TakeResize();

  volatile std::sig_atomic_t* resumed_;
  volatile std::sig_atomic_t* resized_;
  std::vector<int> pending_;
};

}  // namespace merko
