/*
 * Plays a queue of steps, each a key, an action or a pause, to the program under test. The script
 * methods append steps and return the terminal for chaining; NextKey and NextKeyWithin take them
 * from the front, running the actions they meet on the way. Time is the counter now_, moved on by
 * pauses, expired bounds and Wait, so no real time is spent waiting.
 */
#include "support/scripted_terminal.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/utf8.h"

namespace merko::testing {

ScriptedTerminal& ScriptedTerminal::Type(std::string_view utf8) {
  for (char c : Cp437FromUtf8(utf8)) {
    auto code = static_cast<std::uint8_t>(c);
    if (code == '\r' || code == '\n') {
      Return();
    } else {
      Key(code);
    }
  }
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Line(std::string_view utf8) {
  Type(utf8);
  return Return();
}

ScriptedTerminal& ScriptedTerminal::Key(std::uint8_t code, std::uint8_t scan) {
  script_.push_back({merko::Key{code, scan}, nullptr});
  return *this;
}

// Function(1) gives kScanF1 and Function(10) gives kScanF1 + 9; the number is not checked.
ScriptedTerminal& ScriptedTerminal::Function(int number) {
  return Key(keys::kExtended, static_cast<std::uint8_t>(keys::kScanF1 - 1 + number));
}

ScriptedTerminal& ScriptedTerminal::Then(std::function<void()> action) {
  script_.push_back({{}, std::move(action)});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Pause(int milliseconds) {
  script_.push_back({{}, nullptr, milliseconds});
  return *this;
}

void ScriptedTerminal::Present(const ScreenModel& screen) {
  // Only the address is kept, so the screen must still exist when a later Wait hands it to OnWait.
  screen_ = &screen;
  ++presents_;
}

void ScriptedTerminal::RunActions() {
  while (!script_.empty() && script_.front().Action) {
    // The step leaves the queue before its action runs, so the action may itself append steps and
    // KeysLeft no longer counts it.
    auto action = std::move(script_.front().Action);
    script_.pop_front();
    action();
  }
}

merko::Key ScriptedTerminal::NextKey() {
  for (;;) {
    RunActions();
    if (script_.empty()) throw ScriptEnd{};
    if (script_.front().PauseMs == 0) break;
    // A read without a bound waits the pause out.
    now_ += script_.front().PauseMs;
    script_.pop_front();
  }
  merko::Key key = script_.front().KeyValue;
  script_.pop_front();
  return key;
}

// With a pause of 500 ahead, a bound of 200 fails and leaves 300 of it; a next bound of 400 uses
// up those 300 and gets the key. A pause exactly as long as the bound still lets the key through.
// On failure `key` is left untouched.
bool ScriptedTerminal::NextKeyWithin(int milliseconds, merko::Key& key) {
  const long long deadline = now_ + std::max(0, milliseconds);
  for (;;) {
    RunActions();
    if (script_.empty()) {
      now_ = deadline;
      return false;
    }
    Step& next = script_.front();
    if (next.PauseMs == 0) break;
    if (next.PauseMs > deadline - now_) {
      next.PauseMs -= deadline - now_;
      now_ = deadline;
      return false;
    }
    now_ += next.PauseMs;
    script_.pop_front();
  }
  key = script_.front().KeyValue;
  script_.pop_front();
  return true;
}

void ScriptedTerminal::Wait(int milliseconds) {
  if (OnWait && screen_ != nullptr) OnWait(*screen_, milliseconds);
  waits_.push_back(milliseconds);
  now_ += milliseconds;
}

}  // namespace merko::testing

namespace merko {

void PrintTo(const Key& key, std::ostream* out) {
  // A blank, code 32, is printed as numbers because it would be hard to see between quotes.
  if (key.Code > 32 && key.Code < 127) {
    *out << '\'' << static_cast<char>(key.Code) << '\'';
  } else {
    *out << '{' << static_cast<int>(key.Code) << ", " << static_cast<int>(key.Scan) << '}';
  }
}

}  // namespace merko

namespace merko::testing {

std::string RowText(const ScreenModel& screen, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) {
    AppendUtf8(text, Cp437ToUnicode(screen.At(column, row).Code));
  }
  return text;
}

std::vector<std::uint8_t> RowAttributes(const ScreenModel& screen, int row, int from, int to) {
  std::vector<std::uint8_t> attributes;
  for (int column = from; column <= to; ++column) {
    attributes.push_back(screen.At(column, row).Attribute);
  }
  return attributes;
}

}  // namespace merko::testing
