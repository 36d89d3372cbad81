#include "support/scripted_terminal.h"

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

ScriptedTerminal& ScriptedTerminal::Function(int number) {
  return Key(keys::kExtended, static_cast<std::uint8_t>(keys::kScanF1 - 1 + number));
}

ScriptedTerminal& ScriptedTerminal::Then(std::function<void()> action) {
  script_.push_back({{}, std::move(action)});
  return *this;
}

void ScriptedTerminal::Present(const ScreenModel& screen) {
  screen_ = &screen;
  ++presents_;
}

merko::Key ScriptedTerminal::NextKey() {
  while (!script_.empty() && script_.front().Action) {
    auto action = std::move(script_.front().Action);
    script_.pop_front();
    action();
  }
  if (script_.empty()) throw ScriptEnd{};
  merko::Key key = script_.front().KeyValue;
  script_.pop_front();
  return key;
}

void ScriptedTerminal::Wait(int milliseconds) {
  if (OnWait && screen_ != nullptr) OnWait(*screen_, milliseconds);
  waits_.push_back(milliseconds);
  now_ += milliseconds;
}

}  // namespace merko::testing

namespace merko {

void PrintTo(const Key& key, std::ostream* out) {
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
