#pragma once
// The real terminal: the screen model drawn through ncursesw on the alternate screen, keys
// decoded into PC key codes.

#include <array>
#include <cstdint>
#include <string>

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
  void Draw(const ScreenModel& screen, bool all);
  bool LargeEnough() const;
  void ShowTooSmall();

  const ScreenModel* last_ = nullptr;
  bool showingNote_ = false;
  // The cells last handed to ncurses, so that a Present touches only the cells that changed:
  // handing it all 2,000 each time cost more than the rest of a keystroke together.
  std::array<Cell, ScreenModel::kColumns * ScreenModel::kRows> drawn_{};
  bool drawnValid_ = false;
};

// Maps an ncurses key (from get_wch) onto PC key codes; gives false for keys the program does
// not know. `isKeyCode` is true when get_wch returned KEY_CODE_YES.
bool DecodeCursesKey(bool isKeyCode, std::uint32_t value, Key& key);

}  // namespace merko
