#pragma once
// The seam between the key decoder and the keyboard: the terminal library of the platform, or
// the scripted bytes of the tests.

namespace merko {

// What a byte source gives: a byte the keyboard sent (0..255), or one of these units, all of
// them outside the range of a byte.
enum class KeyUnit : int {
  Nothing = -1,    // no byte: the time ran out, a signal came, or the input has ended
  Resize = 0x100,  // the window has a new size
  Resume,          // the program runs again after a suspension
  // Keys the terminal's own key sequences name, as the platform has recognised them.
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Backspace,
  Enter,
  OtherKey,  // a key the terminal names that the program does not know
};

[[nodiscard]] constexpr int UnitValue(KeyUnit unit) { return static_cast<int>(unit); }

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next unit, waiting as long as it takes; Nothing when none can come.
  virtual int Get() = 0;
  // The next unit if it comes within `milliseconds` of the one before; Nothing otherwise.
  virtual int GetWithin(int milliseconds) = 0;
  // Gives a unit back: the next Get returns it.
  virtual void Unget(int unit) = 0;
};

}  // namespace merko
