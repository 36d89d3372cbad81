#pragma once
// The real terminal: ncursesw takes the terminal (alternate screen, raw keys) and decodes the
// keys into PC key codes; the screen painter draws the model with the terminal's own codes.

#include <cstdint>
#include <memory>
#include <string>

#include "console/screen_painter.h"
#include "console/terminal.h"

namespace merko {

class NcursesTerminal final : public Terminal {
 public:
  // Takes over the terminal; the destructor, the I/O error stop and the fatal signals give it
  // back as it was.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void Present(const ScreenModel& screen) override;
  Key NextKey() override;
  void Bell() override;
  void Tone(int hz) override;
  void Silence() override {}
  void Wait(int milliseconds) override;
  void EnableNumLock() override;

  // Gives the terminal back: leaves the alternate screen, shows the cursor, restores the modes.
  static void Restore();

 private:
  bool LargeEnough() const;
  // The terminal's contents are unknown: clear it and draw every cell.
  void Redraw();

  const ScreenModel* last_ = nullptr;
  bool showingNote_ = false;
  std::unique_ptr<ScreenPainter> painter_;
};

// Maps an ncurses key onto PC key codes; gives false for keys the program does not know.
// `isKeyCode` is true for ncurses' own key codes (KEY_F(1) …), false for a Unicode character.
bool DecodeCursesKey(bool isKeyCode, std::uint32_t value, Key& key);

// The keyboard modes the program reads keys in, on the current ncurses screen: single keys without
// echo, keypad decoding, eight-bit bytes.
void SetKeyboardModes();

// The scan code of Alt with a letter or digit (PC keyboard), 0 for any other character.
int AltScanCode(int ch);

enum class CursesRead { Key, Resize, Nothing };
// Reads the next key from ncurses (started, keypad on), decoding UTF-8 itself so that no byte the
// terminal sends can make the read fail. Nothing: no key could be read — a signal (errno EINTR),
// no input in no-delay mode, or the end of input.
CursesRead ReadCursesKey(Key& key);

}  // namespace merko
