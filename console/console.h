#pragma once
// The console operations the program relies on: windows, cursor, attribute, key and line input,
// tone and delay, Num Lock, and the `Screen` channel, all over the screen model and a Terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/attributes.h"
#include "console/layout.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "console/text_channel.h"

namespace merko {

class Console;

// Output at the cursor of the current window.
class ScreenChannel final : public TextChannel {
 public:
  explicit ScreenChannel(Console& console) : console_(console) {}
  int Deliver(std::string_view text) override;

 private:
  Console& console_;
};

class Console {
 public:
  // The attribute of the screen at start; a terminal cannot report the cell under its cursor.
  static constexpr std::uint8_t kStartupAttribute = kNormalAttribute;
  // The longest line ReadLine takes.
  static constexpr std::size_t kLineLimit = 126;

  explicit Console(Terminal& terminal);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  [[nodiscard]] ScreenModel& Model() { return model_; }
  [[nodiscard]] const ScreenModel& Model() const { return model_; }
  [[nodiscard]] TextChannel& Screen() { return screen_; }

  void SetWindow(int left, int top, int right, int bottom) {
    model_.SetWindow(left, top, right, bottom);
  }
  void SetWindow(const Window& window) {
    SetWindow(window.Left, window.Top, window.Right, window.Bottom);
  }
  void ClearWindow() { model_.ClearWindow(); }
  void ClearToEol() { model_.ClearToEol(); }
  void MoveCursor(int column, int row) { model_.MoveCursor(column, row); }
  [[nodiscard]] int CursorRow() const { return model_.CursorRow(); }
  [[nodiscard]] int CursorColumn() const { return model_.CursorColumn(); }
  void SetAttribute(std::uint8_t attribute) { model_.SetAttribute(attribute); }
  [[nodiscard]] std::uint8_t Attribute() const { return model_.Attribute(); }

  // Writes CP437 text at the cursor with the console's control-character rules; bells sound.
  void Put(std::string_view text);

  // Waits for a key, no echo: its character code, or 0 and at the next call its scan code.
  [[nodiscard]] int ReadKey();
  // Waits at most `milliseconds` for a key, no echo, and takes the whole key, the scan code of a
  // key without a character code included; nothing when no key came.
  [[nodiscard]] std::optional<Key> ReadKeyWithin(int milliseconds);
  // The terminal's clock in milliseconds.
  [[nodiscard]] std::int64_t Milliseconds() { return terminal_.Milliseconds(); }

  // Reads a line from the keyboard with echo and the line editor's keys; at most kLineLimit
  // characters are taken, of which the first `capacity` are kept. While an I/O error is pending
  // nothing is read and the text is empty.
  [[nodiscard]] std::string ReadLine(std::size_t capacity = 255);

  // Switches the keyboard's Num Lock on where the terminal allows it.
  void EnableNumLock() { terminal_.EnableNumLock(); }

  void Tone(int hz);
  void Wait(int milliseconds);

 private:
  void Echo(std::string_view text);
  // Brings the terminal up to date; the model's marks of changed cells start afresh, so that
  // the next frame looks only at what is written after this one.
  void Present();

  Terminal& terminal_;
  ScreenModel model_;
  ScreenChannel screen_;
  int pendingScan_ = -1;
  std::string previousLine_;
};

}  // namespace merko
