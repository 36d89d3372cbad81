#include "numeric/format_real.h"

#include <cmath>
#include <cstdio>

namespace merko {

namespace {

constexpr int kSignificantDigits = 18;

// The smallest extended value that is not below 10^36. 10^36 itself is not an extended number
// (and the literal 1e36L lies just below it), so the switch to the scientific form compares
// against this exact bound.
constexpr Extended kScientificFrom = 0xC097CE7BC90715B4p56L;

// A positive finite magnitude as 18 significant decimal digits d0 d1 ... d17 and the decimal
// exponent of d0, i.e. magnitude ~ d0.d1d2...d17 * 10^exponent.
struct DecimalDigits {
  char Digits[kSignificantDigits] = {};
  int Exponent = 0;
};

DecimalDigits ToDecimalDigits(Extended magnitude) {
  // glibc's printf converts long double exactly and rounds in the current rounding mode, which
  // the program never leaves (to nearest, ties to even). 17 digits after the point give the 18
  // significant digits. The point itself follows LC_NUMERIC (the terminal sets the locale), so
  // only the digits and the exponent are read.
  char text[96];
  std::snprintf(text, sizeof text, "%.*Le", kSignificantDigits - 1, magnitude);
  DecimalDigits result;
  const char* p = text;
  for (int i = 0; i < kSignificantDigits && *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') {
      result.Digits[i++] = *p;
    }
  }
  while (*p != '\0' && *p != 'e') {
    ++p;
  }
  if (*p == 'e') {
    ++p;
  }
  const bool negativeExponent = *p == '-';
  if (*p == '-' || *p == '+') {
    ++p;
  }
  int exponent = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    exponent = exponent * 10 + (*p - '0');
  }
  result.Exponent = negativeExponent ? -exponent : exponent;
  return result;
}

std::string Scientific(bool negative, const DecimalDigits& d) {
  std::string text;
  text += negative ? '-' : ' ';
  text += d.Digits[0];
  text += '.';
  text.append(d.Digits + 1, d.Digits + kSignificantDigits);
  text += 'E';
  text += d.Exponent < 0 ? '-' : '+';
  const int magnitude = d.Exponent < 0 ? -d.Exponent : d.Exponent;
  char exponentDigits[16];
  std::snprintf(exponentDigits, sizeof exponentDigits, "%04d", magnitude);
  text += exponentDigits;
  return text;
}

// The fixed form: the digit string is cut after the digit `decimals` places behind the point and
// rounded there (first cut digit 5 or more rounds up, carrying to the left).
std::string Fixed(bool negative, const DecimalDigits* d, int decimals) {
  char kept[kSignificantDigits + 1] = {};
  int keptCount = 0;
  int integerDigits = 0;  // digits in front of the point; <= 0 when the magnitude is below 1
  if (d != nullptr) {
    integerDigits = d->Exponent + 1;
    const int cut = integerDigits + decimals;  // digits that stay
    if (cut >= kSignificantDigits) {
      keptCount = kSignificantDigits;
      for (int i = 0; i < keptCount; ++i) {
        kept[i] = d->Digits[i];
      }
    } else if (cut >= 0) {
      keptCount = cut;
      for (int i = 0; i < keptCount; ++i) {
        kept[i] = d->Digits[i];
      }
      if (d->Digits[cut] >= '5') {
        int i = keptCount - 1;
        while (i >= 0 && kept[i] == '9') {
          kept[i] = '0';
          --i;
        }
        if (i >= 0) {
          ++kept[i];
        } else {
          // Carry out of the first digit (or the first digit itself was the first cut one).
          kept[0] = '1';
          keptCount = 1;
          ++integerDigits;
        }
      }
    }
    // cut < 0: even the first digit lies behind the cut; nothing is kept, all zeros.
  }
  // Digit at the place `position` (0 = first digit in front of the point, counting to the right).
  auto digitAt = [&](int position) -> char {
    return position >= 0 && position < keptCount ? kept[position] : '0';
  };
  std::string text;
  if (negative) {
    text += '-';
  }
  if (keptCount == 0 || integerDigits <= 0) {
    text += '0';
  } else {
    for (int i = 0; i < integerDigits; ++i) {
      text += digitAt(i);
    }
  }
  if (decimals > 0) {
    text += '.';
    for (int j = 0; j < decimals; ++j) {
      text += digitAt(integerDigits + j);
    }
  }
  return text;
}

}  // namespace

std::string FormatReal(Extended value, int width, int decimals) {
  if (decimals < 0) {
    decimals = 0;
  }
  if (decimals > kMaxDecimals) {
    decimals = kMaxDecimals;
  }
  std::string text;
  if (std::isnan(value)) {
    // No six-byte real loads as these; they can only come from a faulty extended computation.
    text = " NAN";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-INF" : " INF";
  } else {
    const bool negative = value < 0;  // an extended -0 has no sign on the screen
    const Extended magnitude = std::fabs(value);
    if (magnitude == 0) {
      text = Fixed(false, nullptr, decimals);
    } else {
      const DecimalDigits d = ToDecimalDigits(magnitude);
      text = magnitude >= kScientificFrom ? Scientific(negative, d) : Fixed(negative, &d, decimals);
    }
  }
  if (width > 0 && static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

}  // namespace merko
