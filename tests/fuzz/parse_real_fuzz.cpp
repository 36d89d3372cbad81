// Typed numbers: any bytes through the entry field's cleaning and ParseReal, and every accepted
// value through the six-byte store and back from its display.
//
// Properties, on the raw bytes and again on their cleaned text:
// - A refused text gives 0 and an error position inside the text or just behind it; everything
//   in front of that position is a character a number may hold.
// - An accepted value is finite and agrees with the C library's conversion of the same text to
//   within the rounding of the extended digit-by-digit build (far below a six-byte unit).
// - The store refuses exactly the magnitudes that round to 2^127 or more; a stored value is
//   within half a unit of its last bit of what was typed.
// - The stored value written with FormatReal, any number of decimals from 0 to 18, is a text that
//   ParseReal accepts and that lies within half a unit of the last shown decimal. When the text
//   shows 13 or more significant digits (|x| >= 10^(13 - decimals), or the scientific form), it
//   comes back as the same six bytes: 13 digits leave an error of at most 5 * 10^-14 of the
//   value, and a six-byte value is only moved by an error of 2^-41 (4.5 * 10^-13) of it. In a
//   field the text is padded with leading blanks, never cut.
// - A typed number of at most 11 significant digits shown with its own decimals comes back as the
//   same six bytes ("1.25" shown with 2 decimals is 1.25 again), provided its digits fit 64 bits
//   and its power of ten is exact (up to 10^27): then both texts are converted with a single
//   correctly rounded operation from the same rational value. 11 digits keep the six-byte
//   rounding error (2^-40 of the value) below half a unit of the last decimal.
// And for the cleaning: every character but the blanks is kept (so the text is never longer than
// what was typed plus the "0" in front of a leading point), no blank, never a leading point, and
// a cleaned text that ParseReal accepts is its own cleaning (the field asks no second time).

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/edit_number.h"
#include "fuzz/fuzz_check.h"
#include "numeric/format_real.h"
#include "numeric/parse_real.h"
#include "numeric/real6.h"

namespace {

using merko::Extended;
using merko::fuzz::Check;
using merko::fuzz::Quoted;

// The smallest magnitude that no longer fits six bytes: it rounds up to 2^127.
const Extended kStoreLimit = std::ldexp(2.0L - std::ldexp(1.0L, -40), 126);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNumberCharacter(char c) {
  return IsDigit(c) || c == ' ' || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

Extended PowerOfTen(int n) {
  Extended p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// The digits of an accepted text as an integer with a power of ten, read independently of
// ParseReal. `exact` tells whether the digit string fits 64 bits and the power lies within
// 10^+-27, so that the value is one correctly rounded operation away from the text.
struct Decimal {
  bool Exact = false;
  std::uint64_t Digits = 0;  // without the point
  long long Power = 0;       // value = Digits * 10^Power
};

Decimal ReadDecimal(const std::string& text) {
  Decimal d;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool fits = true;
  long long behindPoint = 0;
  bool point = false;
  for (; i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !point)); ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    if (point) ++behindPoint;
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    if (d.Digits > (UINT64_MAX - digit) / 10) fits = false;
    if (fits) d.Digits = d.Digits * 10 + digit;
  }
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > 100000) exponent = 100000;
    }
    if (negative) exponent = -exponent;
  }
  d.Power = exponent - behindPoint;
  d.Exact = fits && d.Power >= -27 && d.Power <= 27;
  return d;
}

void CheckRoundTrips(const std::string& typed, const merko::Real6& stored) {
  const Extended x = stored.Value();
  const Extended magnitude = std::fabs(x);
  for (int decimals = 0; decimals <= 18; ++decimals) {
    const std::string shown = merko::FormatReal(x, 0, decimals);
    const merko::ParsedReal back = merko::ParseReal(shown);
    const std::string detail = "shown " + Quoted(shown);
    Check(back.ErrorPosition == 0, "a shown value is a text ParseReal accepts", detail);
    const std::string field = merko::FormatReal(x, 12, decimals);
    Check(field == (shown.size() < 12 ? std::string(12 - shown.size(), ' ') + shown : shown),
          "a field pads the text with leading blanks and never cuts it", detail);
    const bool scientific = magnitude >= 1e36L;
    if (!scientific) {
      const Extended allowed = 0.5L / PowerOfTen(decimals) * (1 + 0x1p-60L) + magnitude * 0x1p-54L;
      Check(std::fabs(back.Value - x) <= allowed,
            "a shown value lies within half a unit of its last decimal", detail);
    }
    if (x == 0 || scientific || magnitude >= PowerOfTen(13) / PowerOfTen(decimals)) {
      merko::Real6 again;
      Check(merko::StoreReal(back.Value, again) && again == stored,
            "a value shown with 13 significant digits comes back as the same six bytes", detail);
    }
  }

  const Decimal d = ReadDecimal(typed);
  if (!d.Exact || d.Digits == 0) return;
  // The shortest form of the typed value: trailing zeros of the digits go into the power.
  std::uint64_t digits = d.Digits;
  long long power = d.Power;
  while (digits % 10 == 0) {
    digits /= 10;
    ++power;
  }
  const int decimals = power < 0 ? static_cast<int>(-power) : 0;
  std::uint64_t shownDigits = digits;  // the value times 10^decimals
  for (long long p = power; p > 0 && shownDigits < 100000000000ULL; --p) shownDigits *= 10;
  if (decimals > 18 || shownDigits >= 100000000000ULL) return;
  const std::string shown = merko::FormatReal(x, 0, decimals);
  merko::Real6 again;
  Check(merko::StoreReal(merko::ParseReal(shown).Value, again) && again == stored,
        "a short typed number comes back from its own decimals as the same six bytes",
        "shown " + Quoted(shown));
}

void CheckParse(const std::string& text) {
  merko::fuzz::subject = text;
  const merko::ParsedReal parsed = merko::ParseReal(text);
  if (parsed.ErrorPosition != 0) {
    Check(parsed.Value == 0, "a refused text gives 0");
    Check(parsed.ErrorPosition >= 1 &&
              static_cast<std::size_t>(parsed.ErrorPosition) <= text.size() + 1,
          "the error position lies in the text or just behind it");
    for (int i = 0; i + 1 < parsed.ErrorPosition; ++i) {
      if (!IsNumberCharacter(text[static_cast<std::size_t>(i)])) {
        merko::fuzz::Fail("every character in front of the error position is taken");
      }
    }
    return;
  }
  const Extended v = parsed.Value;
  Check(std::isfinite(v), "an accepted value is finite");
  for (char c : text) {
    if (!IsNumberCharacter(c)) merko::fuzz::Fail("an accepted text holds a number only");
  }

  // The C library's correctly rounded conversion of the same text.
  errno = 0;
  char* end = nullptr;
  const Extended reference = std::strtold(text.c_str(), &end);
  const bool whole = end == text.c_str() + text.size();
  if (!whole) {
    // Only the texts without digits ("." "-." ".E5") are numbers here and not to the library.
    Check(v == 0, "a text the library cannot read is 0");
  } else if (errno != ERANGE && std::fabs(reference) >= 0x1p-16300L) {
    long long digits = 0;
    for (char c : text) digits += IsDigit(c) ? 1 : 0;
    const Extended allowed = std::fabs(reference) * (0x1p-48L + digits * 0x1p-62L);
    Check(std::fabs(v - reference) <= allowed, "ParseReal agrees with the library");
  }

  merko::Real6 stored;
  const bool fits = merko::StoreReal(v, stored);
  Check(fits == (std::fabs(v) < kStoreLimit),
        "six bytes refuse exactly 2^127 and more after rounding");
  if (!fits) return;
  if (std::fabs(v) < 0x1p-128L) {
    Check(stored == merko::Real6{}, "magnitudes below 2^-128 store as six zero bytes");
  } else {
    Check(std::fabs(stored.Value() - v) <= std::fabs(v) * 0x1p-40L,
          "a stored value is within half a unit of its last bit");
  }
  CheckRoundTrips(text, stored);
}

void CheckCleaning(const std::string& typed, const std::string& cleaned) {
  merko::fuzz::subject = cleaned;
  const std::size_t blanks = static_cast<std::size_t>(std::count(typed.begin(), typed.end(), ' '));
  const bool zeroInFront = cleaned.size() == typed.size() - blanks + 1;
  Check(cleaned.size() == typed.size() - blanks || (zeroInFront && cleaned.rfind("0.", 0) == 0),
        "a cleaned text keeps every character but the blanks");
  Check(cleaned.find(' ') == std::string::npos, "a cleaned text has no blank");
  Check(cleaned.empty() || cleaned.front() != '.', "a cleaned text never starts with a point");
  if (merko::ParseReal(cleaned).ErrorPosition == 0) {
    Check(merko::CleanNumberText(cleaned) == cleaned,
          "an accepted cleaned text is its own cleaning");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckParse(text);
  const std::string cleaned = merko::CleanNumberText(text);
  CheckCleaning(text, cleaned);
  CheckParse(cleaned);
  return 0;
}
