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

// The keys of the numeric keypad that the current terminal description names (ka1 … kc3, the
// extended kpZRO … kpDIV, a kf0 that is a keypad key), each with the ncurses key code it comes as
// and the character it types: that of its application-mode spelling ESC O x where it has one
// (vt100 names its keypad 1 ka1), else that of its place on the keypad.
struct KeypadKey {
  int Code;
  int Character;
};
[[nodiscard]] std::vector<KeypadKey> KeypadKeys();

// Reads the current ncurses screen (started, in the keyboard modes). A keypad key the terminal
// description names comes as the character it types, as though the keyboard had sent it. `resumed`,
// where given, is the flag the suspension handler raises when the program runs again; the next unit
// read is then Resume. `resized`, where given, is the flag the window-size signal raises in place
// of ncurses' own handler; the next unit read is then Resize. Nothing also leaves errno as the read
// left it (EINTR for a signal).
class NcursesByteSource final : public ByteSource {
 public:
  explicit NcursesByteSource(volatile std::sig_atomic_t* resumed = nullptr,
                             volatile std::sig_atomic_t* resized = nullptr)
      : resumed_(resumed), resized_(resized) {}

  int Get() override;
  int GetWithin(int milliseconds) override;
  void Unget(int unit) override { pending_.push_back(unit); }

  // True once after the program has run again since the last key read or call: the suspension
  // handler's flag is taken, so that the next read does not report Resume a second time, and
  // ncurses is given the window's size, which may have changed while the shell had the terminal.
  bool TakeResumption();

 private:
  int Read();
  bool TakeResize();
  // A byte as it came, a key code as the unit it names.
  int UnitOf(int value);

  volatile std::sig_atomic_t* resumed_;
  volatile std::sig_atomic_t* resized_;
  std::vector<int> pending_;
  // Learnt at the first key code, when the screen's key table stands.
  std::vector<KeypadKey> keypad_;
  bool keypadKnown_ = false;
};

}  // namespace merko
