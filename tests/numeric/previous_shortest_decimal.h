#pragma once
// ShortestDecimal as it was before it found the length in one pass: from one digit up, the
// nearest decimal of that many digits and its two neighbours, each written as text and read back
// through the entry field's reading. Kept as the reference that the one-pass search must match
// byte for byte.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "numeric/parse_real.h"
#include "numeric/powers.h"
#include "numeric/shortest_decimal.h"

namespace merko::previous {

// Forty bits of significand are told apart by 14 significant digits (1 + 40 log10 2, rounded
// up); more are never needed.
inline constexpr int kMaxDigits = 14;

// The leading 17 significant digits of the magnitude, and the power of ten of the first. Scaling
// in extended precision leaves the last of them a few units off; the digits kept are at most 14,
// and the rounding of the 14th, where an error could reach it, is settled by trying both
// neighbours.
struct LeadingDigits {
  std::string Digits;  // 17 of them
  int Power = 0;
};

inline LeadingDigits Leading(Extended magnitude, int binaryExponent) {
  // From the binary exponent, log10(2) = 0.30103, a first guess of the power of ten; the loops
  // settle it.
  int power = binaryExponent * 30103 / 100000 - (binaryExponent < 0 ? 1 : 0);
  Extended scaled = ScaledByTen(magnitude, 16 - power);
  while (scaled >= 1e17L) {
    ++power;
    scaled = ScaledByTen(magnitude, 16 - power);
  }
  while (scaled < 1e16L) {
    --power;
    scaled = ScaledByTen(magnitude, 16 - power);
  }
  // Below 10^17 the value is an integer of at most 57 bits: adding a half and cutting rounds it.
  const auto integer = static_cast<unsigned long long>(scaled + 0.5L);
  LeadingDigits leading{std::to_string(integer), power};
  if (leading.Digits.size() > 17) {  // rounded up to 10^17
    leading.Digits.pop_back();
    ++leading.Power;
  }
  return leading;
}

// The nearest d-digit decimal, as far as the leading digits tell.
inline DecimalNumber Rounded(const LeadingDigits& leading, int d) {
  DecimalNumber number;
  number.Digits = leading.Digits.substr(0, static_cast<std::size_t>(d));
  number.Exponent = leading.Power - (d - 1);
  if (leading.Digits[static_cast<std::size_t>(d)] >= '5') {
    std::size_t i = number.Digits.size();
    while (i > 0 && number.Digits[i - 1] == '9') number.Digits[--i] = '0';
    if (i == 0) {
      number.Digits.insert(number.Digits.begin(), '1');
      number.Digits.pop_back();
      ++number.Exponent;
    } else {
      ++number.Digits[i - 1];
    }
  }
  return number;
}

// The same number of digits, one unit of the last digit higher or lower; false when the digits
// would change in count (999 + 1, 100 - 1), whose neighbour the other length covers.
inline bool Step(DecimalNumber& number, int direction) {
  std::string& digits = number.Digits;
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (direction > 0) {
      if (digits[i] != '9') {
        ++digits[i];
        return true;
      }
      digits[i] = '0';
    } else {
      if (digits[i] != '0') {
        --digits[i];
        return digits[0] != '0';
      }
      digits[i] = '9';
    }
  }
  return false;
}

inline void Normalise(DecimalNumber& number) {
  while (!number.Digits.empty() && number.Digits.back() == '0') {
    number.Digits.pop_back();
    ++number.Exponent;
  }
}

// The text in the entry field's own syntax, read back exactly as a typed number is.
inline bool StoresAs(const DecimalNumber& number, const Real6& value) {
  const ParsedReal parsed = ParseReal(DecimalText(number));
  Real6 stored;
  return parsed.ErrorPosition == 0 && StoreReal(parsed.Value, stored) && stored == value;
}

inline Extended Distance(const DecimalNumber& number, Extended magnitude) {
  DecimalNumber positive = number;
  positive.Negative = false;
  return std::fabs(std::strtold(DecimalText(positive).c_str(), nullptr) - magnitude);
}

// False when the nearest d-digit decimal lies further from the stored value than a whole unit of
// its last bit: then no d-digit decimal reads back as it, and nothing need be parsed. Reading
// back admits at most half a unit on either side. `unit` is that bit's unit in units of the d-th
// digit.
inline bool MayReadBack(const LeadingDigits& leading, int d, Extended unit) {
  Extended rest = 0;
  for (std::size_t i = leading.Digits.size(); i-- > static_cast<std::size_t>(d);) {
    rest = (rest + (leading.Digits[i] - '0')) / 10;
  }
  return std::min(rest, 1 - rest) <= unit;
}

// The d-digit decimal nearest the stored value among those that read back as its bytes: the
// nearest d-digit decimal or one of its neighbours (near a power of two the six-byte values lie
// closer on one side, and the entry field's reading rounds twice). False when none does.
inline bool Nearest(const Real6& value, const LeadingDigits& leading, int d, DecimalNumber& best) {
  const Extended stored = value.Value();
  const Extended magnitude = std::fabs(stored);
  DecimalNumber nearest = Rounded(leading, d);
  nearest.Negative = std::signbit(stored);
  // The nearest of all, when it reads back, is the nearest of those that do.
  if (StoresAs(nearest, value)) {
    best = nearest;
    return true;
  }
  bool found = false;
  for (int direction : {-1, 1}) {
    DecimalNumber candidate = nearest;
    if (!Step(candidate, direction) || !StoresAs(candidate, value)) continue;
    if (!found || Distance(candidate, magnitude) < Distance(best, magnitude)) {
      best = candidate;
      found = true;
    }
  }
  return found;
}

inline DecimalNumber ShortestDecimal(const Real6& value) {
  if (value.IsZero()) {
    return DecimalNumber{};
  }
  const Extended magnitude = std::fabs(value.Value());
  const int exponent = BinaryExponent(value);
  const LeadingDigits leading = Leading(magnitude, exponent);
  // The unit of the last of the 40 bits, in units of the first decimal digit, then of each next.
  Extended unit = ScaledByTen(PowerOfTwo(exponent - 39), -leading.Power);
  // A decimal of d digits that reads back is one of d + 1 digits too: the first length that
  // reads back is the shortest.
  DecimalNumber best;
  for (int d = 1; d <= kMaxDigits; ++d, unit *= 10) {
    if (MayReadBack(leading, d, unit) && Nearest(value, leading, d, best)) {
      Normalise(best);
      return best;
    }
  }
  // Not reached for any six-byte value; the leading digits as they are.
  best = Rounded(leading, 16);
  best.Negative = std::signbit(value.Value());
  Normalise(best);
  return best;
}

}  // namespace merko::previous
