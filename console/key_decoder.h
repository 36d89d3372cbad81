#pragma once
// The keyboard's bytes as PC keys: UTF-8 text to code page 437, a terminal's named keys to scan
// codes, ESC with a key to Alt with that key.

#include <cstdint>

#include "console/byte_source.h"
#include "console/terminal.h"

namespace merko {

// The time after an ESC in which the next byte belongs to the same key press: a terminal sends
// Alt with a key as ESC and that key together.
inline constexpr int kEscapeDelay = 25;

// Maps a named key (`isNamedKey`: `value` is a KeyUnit) or a typed character (`value` is its code
// point) onto PC key codes; gives false for keys the program does not know.
bool DecodeTerminalKey(bool isNamedKey, std::uint32_t value, Key& key);

// The scan code of Alt with a letter or digit (PC keyboard), 0 for any other character.
int AltScanCode(int ch);

// What a key of the numeric keypad types in application keypad mode, told by the last byte of
// its sequence ESC O `finalByte` as DEC's terminals spell it (and xterm, rxvt and tmux after them):
// a digit, '.', ',', '+', '-', '*', '/' or '=', and Return ('\r') for the keypad's Enter. -1 for
// a final byte that spells no such key; P to S are the function keys above the digits.
[[nodiscard]] int KeypadCharacter(int finalByte);

enum class KeyRead { Key, Resize, Resume, Nothing };
// Reads the next key from `source`. A byte that starts no character (a Latin-1 terminal's ä,
// say) is passed over, and a character cut short gives back the unit that cut it, so that no byte
// the terminal sends can make the read fail. Nothing: the source gave nothing.
KeyRead ReadTerminalKey(ByteSource& source, Key& key);

}  // namespace merko
