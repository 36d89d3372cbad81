#include "numeric/shortest_decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "numeric/parse_real.h"

namespace merko {
namespace {

// Forty bits of significand are told apart by 14 significant digits (1 + 40 log10 2, rounded
// up); more are never needed.
constexpr int kMaxDigits = 14;

// Positional notation for magnitudes from 10^-6 up to just below 10^12; an exponent outside.
constexpr int kSmallestPlainPower = -6;
constexpr int kLargestPlainPower = 11;

// The correctly rounded d-digit decimal of the magnitude (the C library prints a long double
// exactly), split into digits and the power of ten of the last one.
DecimalNumber Rounded(Extended magnitude, int d) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*Le", d - 1, magnitude);
  DecimalNumber number;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') number.Digits.push_back(*p);
  }
  number.Exponent = std::atoi(p + 1) - (d - 1);
  return number;
}

// The same number of digits, one unit of the last digit higher or lower; false when the digits
// would change in count (999 + 1, 100 - 1), whose neighbour the other length covers.
bool Step(DecimalNumber& number, int direction) {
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

void Normalise(DecimalNumber& number) {
  while (!number.Digits.empty() && number.Digits.back() == '0') {
    number.Digits.pop_back();
    ++number.Exponent;
  }
}

// The text in the entry field's own syntax, read back exactly as a typed number is.
bool StoresAs(const DecimalNumber& number, const Real6& value) {
  const ParsedReal parsed = ParseReal(DecimalText(number));
  Real6 stored;
  return parsed.ErrorPosition == 0 && StoreReal(parsed.Value, stored) && stored == value;
}

Extended Distance(const DecimalNumber& number, Extended magnitude) {
  DecimalNumber positive = number;
  positive.Negative = false;
  return std::fabs(std::strtold(DecimalText(positive).c_str(), nullptr) - magnitude);
}

}  // namespace

DecimalNumber ShortestDecimal(const Real6& value) {
  if (value.IsZero()) {
    return DecimalNumber{};
  }
  const Extended stored = value.Value();
  const bool negative = std::signbit(stored);
  const Extended magnitude = std::fabs(stored);
  for (int d = 1; d <= kMaxDigits; ++d) {
    // The nearest d-digit decimal, and its neighbours: near a power of two the six-byte values
    // lie closer on one side, and the entry field's reading rounds twice.
    const DecimalNumber nearest = Rounded(magnitude, d);
    DecimalNumber best;
    bool found = false;
    for (int direction = -1; direction <= 1; ++direction) {
      DecimalNumber candidate = nearest;
      candidate.Negative = negative;
      if (direction != 0 && !Step(candidate, direction)) continue;
      if (!StoresAs(candidate, value)) continue;
      if (!found || Distance(candidate, magnitude) < Distance(best, magnitude)) {
        best = candidate;
        found = true;
      }
    }
    if (found) {
      Normalise(best);
      return best;
    }
  }
  // Not reached for any six-byte value; the exact digits of the nearest 21-digit decimal.
  DecimalNumber fallback = Rounded(magnitude, 21);
  fallback.Negative = negative;
  Normalise(fallback);
  return fallback;
}

std::string DecimalText(const DecimalNumber& number) {
  if (number.Digits.empty()) {
    return "0";
  }
  std::string text = number.Negative ? "-" : "";
  const int count = static_cast<int>(number.Digits.size());
  // The power of ten of the leading digit.
  const int leading = number.Exponent + count - 1;
  if (leading < kSmallestPlainPower || leading > kLargestPlainPower) {
    text += number.Digits[0];
    if (count > 1) {
      text += '.';
      text.append(number.Digits, 1);
    }
    text += 'E';
    text += std::to_string(leading);
    return text;
  }
  if (number.Exponent >= 0) {
    text += number.Digits;
    text.append(static_cast<std::size_t>(number.Exponent), '0');
  } else if (leading >= 0) {
    const auto whole = static_cast<std::size_t>(leading) + 1;
    text.append(number.Digits, 0, whole);
    text += '.';
    text.append(number.Digits, whole);
  } else {
    text += "0.";
    text.append(static_cast<std::size_t>(-leading - 1), '0');
    text += number.Digits;
  }
  return text;
}

}  // namespace merko
