#pragma once
// The decimal number a six-byte value stands for: the one with the fewest significant digits that
// the entry field stores as the same six bytes. A typed 0.1 is held as the nearest six-byte value,
// not as 1/10; this conversion gives back the 0.1 the user meant.

#include <cstddef>
#include <string>

#include "numeric/real6.h"

namespace merko {

// value = (Negative ? -1 : 1) * Digits * 10^Exponent, Digits read as an integer.
struct DecimalNumber {
  bool Negative = false;
  std::string Digits;  // significant digits, no leading or trailing zeros; empty for zero
  int Exponent = 0;
  friend bool operator==(const DecimalNumber&, const DecimalNumber&) = default;
};

// The decimal with the fewest significant digits that reads back as value's six bytes; of
// several with that many digits, the one nearest the stored value.
[[nodiscard]] DecimalNumber ShortestDecimal(const Real6& value);

// The number as the entry field reads it, with a point and, for magnitudes far from 1, an
// exponent: "0.1", "-2.5", "1234567", "1.5E-7", "3E30".
[[nodiscard]] std::string DecimalText(const DecimalNumber& number);

// DecimalText(number) appended to text.
void AppendDecimalText(const DecimalNumber& number, std::string& text);

// The longest text of a shortest decimal ("-0.0000012345678901234"), and the room
// WriteShortestDecimal needs at out: more than it keeps, as it copies whole blocks and cuts them.
inline constexpr std::size_t kShortestDecimalLength = 24;
inline constexpr std::size_t kShortestDecimalRoom = 48;

// DecimalText(ShortestDecimal(value)) written at out, which has room for kShortestDecimalRoom
// characters, without a DecimalNumber between and without memory of its own; returns the end of
// the text.
[[nodiscard]] char* WriteShortestDecimal(const Real6& value, char* out);

// DecimalText(ShortestDecimal(value)) appended to text: a text with room to spare is never
// reallocated, so that a writer of many values reuses one string.
void AppendShortestDecimal(const Real6& value, std::string& text);

}  // namespace merko
