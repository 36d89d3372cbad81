#include "platform/ncurses_byte_source.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "console/key_decoder.h"
#include "platform/terminfo_codes.h"

namespace merko {

void SetKeyboardModes() {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
}

KeyUnit UnitFromCurses(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(12)) {
    return static_cast<KeyUnit>(UnitValue(KeyUnit::F1) + code - KEY_F(1));
  }
  switch (code) {
    case KEY_RESIZE: return KeyUnit::Resize;
    case KEY_UP: return KeyUnit::Up;
    case KEY_DOWN: return KeyUnit::Down;
    case KEY_LEFT: return KeyUnit::Left;
    case KEY_RIGHT: return KeyUnit::Right;
    case KEY_HOME: return KeyUnit::Home;
    case KEY_END: return KeyUnit::End;
    case KEY_PPAGE: return KeyUnit::PageUp;
    case KEY_NPAGE: return KeyUnit::PageDown;
    case KEY_IC: return KeyUnit::Insert;
    case KEY_DC: return KeyUnit::Delete;
    case KEY_BACKSPACE: return KeyUnit::Backspace;
    case KEY_ENTER: return KeyUnit::Enter;
    default: return KeyUnit::OtherKey;
  }
}

namespace {

// A keypad entry of terminfo and the character of its place on the keypad; 0 for one that has no
// place of its own.
struct KeypadEntry {
  const char* Name;
  char Place;
};

constexpr std::array<KeypadEntry, 17> kKeypadEntries = {{
    {"ka1", '7'},
    {"ka2", '8'},
    {"ka3", '9'},
    {"kb1", '4'},
    {"kb2", '5'},
    {"kb3", '6'},
    {"kc1", '1'},
    {"kc2", '2'},
    {"kc3", '3'},
    {"kpZRO", '0'},
    {"kpDOT", '.'},
    {"kpCMA", ','},
    {"kpADD", '+'},
    {"kpSUB", '-'},
    {"kpMUL", '*'},
    {"kpDIV", '/'},
    {"kf0", 0},
}};

}  // namespace

std::vector<KeypadKey> KeypadKeys() {
  std::vector<KeypadKey> keys;
  for (const KeypadEntry& entry : kKeypadEntries) {
    const std::string spelling = RawCap(entry.Name);
    if (spelling.empty()) continue;
    const int code = key_defined(spelling.c_str());
    if (code < KEY_MIN) continue;
    const bool ss3 = spelling.size() == 3 && spelling[0] == '\x1B' && spelling[1] == 'O';
    int character = ss3 ? KeypadCharacter(static_cast<unsigned char>(spelling[2])) : -1;
    if (character < 0) character = entry.Place != 0 ? entry.Place : -1;
    if (character >= 0) keys.push_back({code, character});
  }
  return keys;
}

namespace {

// Gives ncurses the window's size where it has changed since ncurses last knew it.
void FollowWindowSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resize_term(size.ws_row, size.ws_col);
  }
}

}  // namespace

int NcursesByteSource::UnitOf(int value) {
  if (value < KEY_MIN) return value;
  const KeyUnit unit = UnitFromCurses(value);
  if (unit != KeyUnit::OtherKey) return UnitValue(unit);
  if (!keypadKnown_) {
    keypad_ = KeypadKeys();
    keypadKnown_ = true;
  }
  for (const KeypadKey& key : keypad_) {
    if (key.Code == value) return key.Character;
  }
  return UnitValue(unit);
}

// ncurses' blocking read sees no resize that came before it started: the window may have
// changed while a message stood or a file was written. A window back at its old size is
// reported too, since the way there may have cut cells off.
bool NcursesByteSource::TakeResize() {
  if (resized_ == nullptr || *resized_ == 0) return false;
  *resized_ = 0;
  FollowWindowSize();
  return true;
}

bool NcursesByteSource::TakeResumption() {
  if (resumed_ == nullptr || *resumed_ == 0) return false;
  *resumed_ = 0;
  FollowWindowSize();
  return true;
}

int NcursesByteSource::Read() {
  if (TakeResize()) return UnitValue(KeyUnit::Resize);
  errno = 0;
  const int value = wgetch(stdscr);
  if (TakeResumption()) {
    if (value != ERR) pending_.push_back(UnitOf(value));
    return UnitValue(KeyUnit::Resume);
  }
  if (value == ERR) {
    const int error = errno;
    if (TakeResize()) return UnitValue(KeyUnit::Resize);
    errno = error;
    return UnitValue(KeyUnit::Nothing);
  }
  return UnitOf(value);
}

int NcursesByteSource::Get() {
  if (!pending_.empty()) {
    const int unit = pending_.back();
    pending_.pop_back();
    return unit;
  }
  return Read();
}

int NcursesByteSource::GetWithin(int milliseconds) {
  if (!pending_.empty()) return Get();
  // Asked after an ESC, for which ncurses has already waited its escape delay to see whether a
  // key sequence follows: only the rest of the time is left to wait.
  const int rest = std::max(0, milliseconds - get_escdelay());
  const int delay = wgetdelay(stdscr);
  wtimeout(stdscr, rest);
  const int unit = Read();
  wtimeout(stdscr, delay);
  return unit;
}

}  // namespace merko
