#include "numeric/parse_real.h"

#include <cmath>
#include <cstdint>

namespace merko {

namespace {

constexpr int kMaxExponent = 4998;

// The largest power of ten scaled in one step; 10^4900 is still a finite extended value.
constexpr std::int64_t kMaxScaleStep = 4900;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10^n at extended precision by repeated squaring: exact up to 10^27, and the same result on
// every run (the library's powl gives no such promise across versions).
Extended PowerOfTen(std::int64_t n) {
  Extended result = 1;
  Extended square = 10;
  while (n > 0) {
    if ((n & 1) != 0) {
      result *= square;
    }
    n >>= 1;
    if (n > 0) {
      square *= square;
    }
  }
  return result;
}

// value * 10^k with one multiplication or division for every |k| up to 4900, so the common
// cases (".5" = 5 / 10, "1.5E2" = 15 * 10) are correctly rounded; a negative k divides, because
// no negative power of ten is exact. Larger |k| go in steps so that a huge power does not
// overflow on its own while the result would still be representable.
Extended Scale(Extended value, std::int64_t k) {
  while (k > 0) {
    const std::int64_t step = k < kMaxScaleStep ? k : kMaxScaleStep;
    value *= PowerOfTen(step);
    k -= step;
  }
  while (k < 0) {
    const std::int64_t step = -k < kMaxScaleStep ? -k : kMaxScaleStep;
    value /= PowerOfTen(step);
    k += step;
  }
  return value;
}

ParsedReal Reject(std::size_t index) { return ParsedReal{0, static_cast<int>(index + 1)}; }

}  // namespace

ParsedReal ParseReal(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') {
    ++i;
  }
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  Extended value = 0;
  std::int64_t digitsBehindPoint = 0;
  const std::size_t numberStart = i;
  while (i < n && IsDigit(text[i])) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) {
      value = value * 10 + (text[i] - '0');
      ++digitsBehindPoint;
      ++i;
    }
  }
  if (i == numberStart) {
    return Reject(i);
  }

  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    // "1E" and "1E+" lack the exponent's digits: the error is where the first digit should be.
    if (i == n || !IsDigit(text[i])) {
      return Reject(i);
    }
    while (i < n && IsDigit(text[i])) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > kMaxExponent) {
        // The digit that takes the exponent out of its range is the first one not taken.
        return Reject(i);
      }
      ++i;
    }
    if (negativeExponent) {
      exponent = -exponent;
    }
  }
  if (i < n) {
    return Reject(i);
  }

  // Digits beyond the extended range (thousands of them) overflow while they are collected; a
  // zero is never scaled (0 * 10^4998 would overflow the power to no purpose).
  if (value != 0) {
    value = Scale(value, exponent - digitsBehindPoint);
  }
  if (std::isinf(value)) {
    // The whole text was taken but its value exceeds the extended range: the error lies at the
    // end, the position after the last character.
    return Reject(n);
  }
  return ParsedReal{negative ? -value : value, 0};
}

}  // namespace merko
