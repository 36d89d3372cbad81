// Keys from the terminal: any byte stream read through ncurses exactly as the program reads its
// keyboard (the same terminal type's key sequences, keypad mode, the ncurses byte source), UTF-8
// decoded by ReadTerminalKey, each key mapped by DecodeTerminalKey.
//
// The bytes arrive at once, as from a paste or a burst of escape sequences; after they are read
// there is a pause, and then two more keys are typed: F1 (an escape sequence) and "z".
// Properties: every key the program gets is a valid PC key (a character code, or code 0 with the
// scan code of a key the program knows: the menu and the line editor read the scan code after a
// 0, so a 0 with no scan code would be a phantom key); reading the bytes never needs more input
// to give back what has arrived (the keys before the pause come out without waiting); no read
// fails while input is waiting (the program takes a failed read for a closed terminal and ends,
// and tries a read cut short by a signal again);
// and the two keys typed after the pause come out as F1 and "z", whatever came before.
// The input end is non-blocking, so a read that would block shows as "no key" instead of hanging.
//
// Once, at start: DecodeTerminalKey over every value ncurses can give (all key codes through
// UnitFromCurses, and every Unicode character) yields only valid PC keys.

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "fuzz/fuzz_check.h"
#include "platform/ncurses_byte_source.h"

namespace {

using merko::Key;
using merko::fuzz::Check;

// The scan codes DecodeTerminalKey gives for keys without a character code.
bool IsKnownScan(std::uint8_t scan) {
  if (scan >= 59 && scan <= 68) return true;    // F1..F10
  if (scan >= 120 && scan <= 129) return true;  // Alt with a digit
  for (int ch = 'a'; ch <= 'z'; ++ch) {
    if (merko::AltScanCode(ch) == scan) return true;  // Alt with a letter
  }
  switch (scan) {
    case 3:  // Ctrl-@
    case 133:
    case 134:  // F11, F12
    case 71:
    case 72:
    case 73:
    case 75:
    case 77:  // Home, Up, PgUp, Left, Right
    case 79:
    case 80:
    case 81:
    case 82:
    case 83:  // End, Down, PgDn, Ins, Del
      return true;
    default: return false;
  }
}

bool IsValidKey(const Key& key) {
  if (key.Code == 0) return IsKnownScan(key.Scan);
  // Backspace and Return carry their scan codes; every other key with a character code has none.
  return key.Scan == 0 || (key.Code == 8 && key.Scan == 14) || (key.Code == 13 && key.Scan == 28);
}

std::string Describe(const Key& key) {
  char text[32];
  std::snprintf(text, sizeof text, "key {%u, %u}", key.Code, key.Scan);
  return text;
}

struct Keyboard {
  int ReadEnd = -1;
  int WriteEnd = -1;
  SCREEN* Screen = nullptr;
};

Keyboard& TheKeyboard() {
  static Keyboard keyboard = [] {
    Keyboard k;
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) merko::fuzz::Fail("no pipe for the keyboard");
    k.ReadEnd = fds[0];
    k.WriteEnd = fds[1];
    std::setlocale(LC_ALL, "C.UTF-8");
    FILE* out = std::fopen("/dev/null", "w");
    FILE* in = fdopen(k.ReadEnd, "r");
    k.Screen = newterm("xterm-256color", out, in);
    if (k.Screen == nullptr) merko::fuzz::Fail("ncurses knows no xterm-256color");
    set_term(k.Screen);
    merko::SetKeyboardModes();
    // The pause is the end of the data; no escape delay is needed to tell it.
    set_escdelay(0);
    nodelay(stdscr, TRUE);
    return k;
  }();
  return keyboard;
}

merko::NcursesByteSource& TheSource() {
  static merko::NcursesByteSource source;
  return source;
}

int WaitingBytes(const Keyboard& k) {
  int waiting = 0;
  if (ioctl(k.ReadEnd, FIONREAD, &waiting) != 0) return 0;
  return waiting;
}

void Send(const Keyboard& k, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = write(k.WriteEnd, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) merko::fuzz::Fail("the keyboard pipe took not all bytes");
    sent += static_cast<std::size_t>(n);
  }
}

// Every key available now, read as the program's key loop reads them (resize events and keys the
// program does not know are passed over, and a read cut short by a signal is tried again). Stops
// at the first "no key".
std::vector<Key> ReadAvailable(const Keyboard& k) {
  std::vector<Key> keys;
  for (;;) {
    Key key;
    const merko::KeyRead read = merko::ReadTerminalKey(TheSource(), key);
    // The fuzzer's own timer interrupts reads now and then.
    if (read == merko::KeyRead::Nothing && errno == EINTR) continue;
    if (read == merko::KeyRead::Nothing) {
      // With nothing to read ncurses leaves errno alone; any error is one the program's key loop
      // would take for a closed terminal.
      Check(errno == 0 || errno == EAGAIN, "no read fails", std::strerror(errno));
      Check(WaitingBytes(k) == 0, "no read fails while input is waiting");
      return keys;
    }
    if (read == merko::KeyRead::Resize) continue;
    Check(IsValidKey(key), "every key is a valid PC key", "gave " + Describe(key));
    keys.push_back(key);
  }
}

void CheckWholeDomain() {
  Key key;
  for (std::uint32_t value = 0; value <= 0x10FFFF; ++value) {
    if (merko::DecodeTerminalKey(false, value, key)) {
      Check(IsValidKey(key), "every character maps to a valid PC key",
            "U+" + std::to_string(value) + " gave " + Describe(key));
    }
  }
  for (int value = KEY_MIN; value <= KEY_MAX; ++value) {
    const auto unit = static_cast<std::uint32_t>(merko::UnitValue(merko::UnitFromCurses(value)));
    if (merko::DecodeTerminalKey(true, unit, key)) {
      Check(IsValidKey(key), "every key code maps to a valid PC key",
            "code " + std::to_string(value) + " gave " + Describe(key));
    }
  }
}

// Larger inputs would not fit the pipe in one go; 4096 bytes are more than any burst the
// terminal sends.
constexpr std::size_t kMaxInput = 4096;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CheckWholeDomain();
  (void)TheKeyboard();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Keyboard& k = TheKeyboard();
  const std::string input(reinterpret_cast<const char*>(data), size < kMaxInput ? size : kMaxInput);
  merko::fuzz::subject = input;
  Send(k, input);
  (void)ReadAvailable(k);
  Check(WaitingBytes(k) == 0, "everything that arrived is read before the pause");

  Send(k, "\x1bOPz");
  const std::vector<Key> typed = ReadAvailable(k);
  Check(typed.size() == 2 && typed[0].Code == 0 && typed[0].Scan == 59 && typed[1].Code == 'z' &&
            typed[1].Scan == 0,
        "the keys typed after the pause arrive as typed");
  return 0;
}
