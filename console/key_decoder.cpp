#include "console/key_decoder.h"

#include <array>
#include <cstddef>

#include "console/cp437.h"
#include "console/keys.h"
#include "console/utf8.h"

namespace merko {
namespace {

bool DecodeNamedKey(std::uint32_t value, Key& key) {
  const auto unit = static_cast<int>(value);
  if (unit >= UnitValue(KeyUnit::F1) && unit <= UnitValue(KeyUnit::F10)) {
    key = {keys::kExtended,
           static_cast<std::uint8_t>(keys::kScanF1 + unit - UnitValue(KeyUnit::F1))};
    return true;
  }
  switch (static_cast<KeyUnit>(unit)) {
    case KeyUnit::F11: key = {keys::kExtended, keys::kScanF11}; return true;
    case KeyUnit::F12: key = {keys::kExtended, keys::kScanF12}; return true;
    case KeyUnit::Up: key = {keys::kExtended, keys::kScanUp}; return true;
    case KeyUnit::Down: key = {keys::kExtended, keys::kScanDown}; return true;
    case KeyUnit::Left: key = {keys::kExtended, keys::kScanLeft}; return true;
    case KeyUnit::Right: key = {keys::kExtended, keys::kScanRight}; return true;
    case KeyUnit::Home: key = {keys::kExtended, keys::kScanHome}; return true;
    case KeyUnit::End: key = {keys::kExtended, keys::kScanEnd}; return true;
    case KeyUnit::PageUp: key = {keys::kExtended, keys::kScanPageUp}; return true;
    case KeyUnit::PageDown: key = {keys::kExtended, keys::kScanPageDown}; return true;
    case KeyUnit::Insert: key = {keys::kExtended, keys::kScanInsert}; return true;
    case KeyUnit::Delete: key = {keys::kExtended, keys::kScanDelete}; return true;
    case KeyUnit::Backspace: key = {keys::kBackspace, keys::kScanBackspace}; return true;
    case KeyUnit::Enter: key = {keys::kReturn, keys::kScanReturn}; return true;
    default: return false;
  }
}

bool IsByte(int unit) { return unit >= 0 && unit <= 0xFF; }

// The byte that ends a key sequence.
bool IsFinalByte(int unit) { return IsByte(unit) && unit >= 0x40 && unit <= 0x7E; }

// Pre: ESC and "[" have just been read. Reads the rest of a key sequence that the terminal type
// does not name (parameter and intermediate bytes, then one final byte), each byte within the
// escape delay of the one before, so that none of it is taken for typed text. The Linux console
// spells F1 to F5 with a second "[" and one final letter.
void SkipControlSequence(ByteSource& source) {
  bool first = true;
  for (;;) {
    const int unit = source.GetWithin(kEscapeDelay);
    if (unit == UnitValue(KeyUnit::Nothing)) return;
    if (!IsByte(unit) || unit < 0x20 || unit > 0x7E) {
      source.Unget(unit);
      return;
    }
    if (first && unit == '[') {
      const int last = source.GetWithin(kEscapeDelay);
      if (last != UnitValue(KeyUnit::Nothing) && !IsFinalByte(last)) {
        source.Unget(last);
      }
      return;
    }
    if (unit >= 0x40) return;
    first = false;
  }
}

}  // namespace

bool DecodeTerminalKey(bool isNamedKey, std::uint32_t value, Key& key) {
  if (isNamedKey) return DecodeNamedKey(value, key);
  if (value == '\n' || value == '\r') {
    key = {keys::kReturn, keys::kScanReturn};
    return true;
  }
  if (value == 127) {
    key = {keys::kBackspace, keys::kScanBackspace};
    return true;
  }
  if (value == 0) {
    // Ctrl-@ (Ctrl-Space): the PC keyboard gives it no character code, only its scan code 3. A
    // code 0 without a scan code would make the next ReadKey report an extended key 0.
    key = {keys::kExtended, keys::kScanCtrlAt};
    return true;
  }
  if (value < 32) {
    key = {static_cast<std::uint8_t>(value), 0};
    return true;
  }
  int code = UnicodeToCp437(static_cast<char32_t>(value));
  if (code < 0) return false;
  key = {static_cast<std::uint8_t>(code), 0};
  return true;
}

int KeypadCharacter(int finalByte) {
  // ESC O p to ESC O y are the digits 0 to 9.
  if (finalByte >= 'p' && finalByte <= 'y') return '0' + (finalByte - 'p');
  switch (finalByte) {
    case 'n': return '.';
    case 'l': return ',';
    case 'k': return '+';
    case 'm': return '-';
    case 'j': return '*';
    case 'o': return '/';
    case 'X': return '=';
    case 'M': return '\r';
    default: return -1;
  }
}

int AltScanCode(int ch) {
  // The PC keyboard's scan codes of the letter keys, row by row, and of Alt with the digits.
  static constexpr std::array<std::uint8_t, 26> kLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                            36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                            31, 20, 22, 47, 17, 45, 21, 44};
  if (ch >= 'a' && ch <= 'z') return kLetters[static_cast<std::size_t>(ch - 'a')];
  if (ch >= 'A' && ch <= 'Z') return kLetters[static_cast<std::size_t>(ch - 'A')];
  if (ch >= '1' && ch <= '9') return keys::kScanAlt1 + (ch - '1');
  if (ch == '0') return keys::kScanAlt0;
  return 0;
}

KeyRead ReadTerminalKey(ByteSource& source, Key& key) {
  for (;;) {
    const int unit = source.Get();
    if (unit == UnitValue(KeyUnit::Nothing)) return KeyRead::Nothing;
    if (unit == UnitValue(KeyUnit::Resize)) return KeyRead::Resize;
    if (unit == UnitValue(KeyUnit::Resume)) return KeyRead::Resume;
    if (!IsByte(unit)) {
      if (DecodeTerminalKey(true, static_cast<std::uint32_t>(unit), key)) return KeyRead::Key;
      continue;
    }
    if (unit == keys::kEscape) {
      const int next = source.GetWithin(kEscapeDelay);
      if (next == UnitValue(KeyUnit::Nothing)) {
        key = {keys::kEscape, 0};
        return KeyRead::Key;
      }
      if (!IsByte(next)) {
        source.Unget(next);
        key = {keys::kEscape, 0};
        return KeyRead::Key;
      }
      if (next == '[') {
        SkipControlSequence(source);
        continue;
      }
      if (next == 'O') {
        // SS3 and one final byte: a key sequence too, of the keypad where the terminal type
        // does not name that key; "O" alone is Alt-O.
        const int last = source.GetWithin(kEscapeDelay);
        if (IsFinalByte(last)) {
          const int typed = KeypadCharacter(last);
          if (typed >= 0 && DecodeTerminalKey(false, static_cast<std::uint32_t>(typed), key)) {
            return KeyRead::Key;
          }
          continue;
        }
        if (last != UnitValue(KeyUnit::Nothing)) source.Unget(last);
      }
      // Alt and a letter or digit is a key without a character code, as on the PC; other
      // combinations are passed over.
      if (int scan = AltScanCode(next); scan != 0) {
        key = {keys::kExtended, static_cast<std::uint8_t>(scan)};
        return KeyRead::Key;
      }
      continue;
    }
    // A byte of UTF-8 text. The bytes of one character are read however long they take.
    Utf8Decoder utf8;
    Utf8Decoder::Step step = utf8.Start(static_cast<std::uint8_t>(unit));
    while (step == Utf8Decoder::Step::More) {
      const int next = source.Get();
      if (next == UnitValue(KeyUnit::Nothing)) break;
      step = IsByte(next) ? utf8.Next(static_cast<std::uint8_t>(next)) : Utf8Decoder::Step::Invalid;
      if (step == Utf8Decoder::Step::Invalid) source.Unget(next);
    }
    if (step == Utf8Decoder::Step::Done && DecodeTerminalKey(false, utf8.Character(), key)) {
      return KeyRead::Key;
    }
  }
}

}  // namespace merko
