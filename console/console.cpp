/*
 * Turns writes into changes of the screen model and terminal keys into characters and edited
 * lines. Written text stays in the model until a key read or a wait presents it, while bells ring
 * at once. A key without a character code leaves its scan code in pendingScan_, which ReadKey and
 * ReadKeyWithin share.
 */
#include "console/console.h"

#include "console/io_error.h"
#include "console/keys.h"

namespace merko {

int ScreenChannel::Deliver(std::string_view text) {
  console_.Put(text);
  return 0;
}

Console::Console(Terminal& terminal)
    : terminal_(terminal), model_(kStartupAttribute), screen_(*this) {}

void Console::Put(std::string_view text) {
  for (char c : text) {
    model_.Put(static_cast<std::uint8_t>(c));
    // Asked after every character, so two bells in one text ring twice.
    if (model_.TakeBells() > 0) terminal_.Bell();
  }
}

int Console::ReadKey() {
  if (pendingScan_ >= 0) {
    int scan = pendingScan_;
    pendingScan_ = -1;
    return scan;
  }
  Present();
  Key key = terminal_.NextKey();
  // Ctrl-@ thus gives 0 now and 3 at the next call, which neither presents nor waits.
  if (key.Code == keys::kExtended) pendingScan_ = key.Scan;
  return key.Code;
}

std::optional<Key> Console::ReadKeyWithin(int milliseconds) {
  if (pendingScan_ >= 0) {
    // The rest of a key whose character code 0 was taken already.
    Key key{keys::kExtended, static_cast<std::uint8_t>(pendingScan_)};
    pendingScan_ = -1;
    return key;
  }
  Present();
  Key key;
  if (!terminal_.NextKeyWithin(milliseconds, key)) return std::nullopt;
  return key;
}

void Console::Echo(std::string_view text) { Put(text); }

void Console::Present() {
  terminal_.Present(model_);
  // Only after the terminal has drawn; clearing first would lose the changes.
  model_.ClearChanges();
}

std::string Console::ReadLine(std::size_t capacity) {
  if (PendingIoError() != 0) return {};
  std::string line;
  for (;;) {
    Present();
    Key key = terminal_.NextKey();
    if (key.Code == keys::kExtended) continue;  // keys without a character code do nothing here
    switch (key.Code) {
      case keys::kReturn:
        Echo("\r\n");
        // Stored before the cut: with capacity 3, "abcde" returns "abc", yet Ctrl-F recalls all
        // five.
        previousLine_ = line;
        if (line.size() > capacity) line.resize(capacity);
        return line;
      case keys::kBackspace:
      case keys::kCtrlS:
        if (!line.empty()) {
          // One byte is one cell: step back, blank it, step back again.
          line.pop_back();
          Echo("\b \b");
        }
        break;
      case keys::kEscape:
      case keys::kCtrlA:
        while (!line.empty()) {
          line.pop_back();
          Echo("\b \b");
        }
        break;
      case keys::kCtrlD:  // one character of the previous line
        if (line.size() < previousLine_.size() && line.size() < kLineLimit) {
          // The current length is the index: with "abc" before and "x" typed, Ctrl-D adds "b".
          char c = previousLine_[line.size()];
          line += c;
          Echo(std::string_view(&c, 1));
        }
        break;
      case keys::kCtrlF:  // the rest of the previous line
        while (line.size() < previousLine_.size() && line.size() < kLineLimit) {
          char c = previousLine_[line.size()];
          line += c;
          Echo(std::string_view(&c, 1));
        }
        break;
      default:
        // Other control codes, and characters beyond the limit, are dropped without echo.
        if (key.Code >= 32 && line.size() < kLineLimit) {
          char c = static_cast<char>(key.Code);
          line += c;
          Echo(std::string_view(&c, 1));
        }
        break;
    }
  }
}

void Console::Tone(int hz) {
  // The speaker's timer cannot divide below 19 Hz.
  if (hz > 18) terminal_.Tone(hz);
}

void Console::Wait(int milliseconds) {
  // Otherwise text written before the delay would appear only after it.
  Present();
  terminal_.Wait(milliseconds);
}

}  // namespace merko
