#pragma once
// The real terminal: ncursesw takes the terminal (alternate screen, raw keys) and names the keys
// its sequences spell, the key decoder makes PC key codes of them, and the screen painter draws
// the model with the terminal's own codes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/screen_painter.h"
#include "console/terminal.h"
#include "platform/ncurses_byte_source.h"

namespace merko {

// One NcursesTerminal per process: the signal handlers act on process-wide state (the modes and
// bytes they give the terminal back with, the flags they raise) that its start puts in place, and
// once it has been given back a suspension no longer takes the terminal again. A second
// construction, also after the first one has ended, aborts the program before it touches
// anything.
class NcursesTerminal final : public Terminal {
 public:
  // The line that refuses the terminal of TERM when it cannot show the screen (see
  // terminal_fitness.h), nothing when it can. Takes nothing and writes nothing.
  [[nodiscard]] static std::optional<std::string> Refusal();

  // Asks a terminal smaller than the screen to grow where it understands that, then takes it
  // over; the destructor, the I/O error stop and the fatal signals give it
  // back as it was.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void Present(const ScreenModel& screen) override;
  Key NextKey() override;
  bool NextKeyWithin(int milliseconds, Key& key) override;
  [[nodiscard]] std::int64_t Milliseconds() override;
  void Bell() override;
  void Tone(int hz) override;
  void Wait(int milliseconds) override;
  void EnableNumLock() override;

  // Gives the terminal back: leaves the alternate screen, shows the cursor, restores the modes.
  static void Restore();

 private:
  // ncurses takes the terminal, and the painter draws with its codes.
  void TakeScreen();
  bool LargeEnough() const;
  // The terminal's contents are unknown: clear it and draw every cell.
  void Redraw();
  // Resumed since the last frame: the next frame draws every cell.
  void ForgetTheCellsIfResumed();
  // Resumed during a wait: every cell is drawn now.
  void RedrawIfResumed();

  const ScreenModel* last_ = nullptr;
  bool showingNote_ = false;
  std::unique_ptr<ScreenPainter> painter_;
  NcursesByteSource keyboard_;
};

}  // namespace merko
