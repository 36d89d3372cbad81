#include "numeric/parse_real.h"

#include <cmath>
#include <cstdint>

#include "numeric/powers.h"

namespace merko {

namespace {

constexpr int kMaxExponent = 4998;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

ParsedReal Reject(std::size_t index) { return ParsedReal{0, static_cast<int>(index + 1)}; }

// Both entry points share the body; the reader of many values gets it inlined, its value kept
// in the register up to the store.
[[gnu::always_inline]] inline ParsedReal Parse(std::string_view text) {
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

  // The digits are collected as value * 10 + digit. Up to 19 digits every step is an exact
  // integer below 2^64, so they are gathered in an integer, which is faster and gives the same
  // value; from the 20th digit on each step rounds in extended precision.
  constexpr int kExactDigits = 19;
  std::uint64_t exact = 0;
  int exactDigits = 0;
  Extended value = 0;
  bool rounding = false;
  auto take = [&](char c) {
    const auto digit = static_cast<unsigned>(c - '0');
    if (!rounding) {
      if (exactDigits < kExactDigits) {
        exact = exact * 10 + digit;
        ++exactDigits;
        return;
      }
      value = static_cast<Extended>(exact);
      rounding = true;
    }
    value = value * 10 + digit;
  };
  std::int64_t digitsBehindPoint = 0;
  const std::size_t numberStart = i;
  while (i < n && IsDigit(text[i])) {
    take(text[i]);
    ++i;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) {
      take(text[i]);
      ++digitsBehindPoint;
      ++i;
    }
  }
  if (!rounding) value = static_cast<Extended>(exact);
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
    value = ScaledByTen(value, exponent - digitsBehindPoint);
  }
  if (std::isinf(value)) {
    // The whole text was taken but its value exceeds the extended range: the error lies at the
    // end, the position after the last character.
    return Reject(n);
  }
  return ParsedReal{negative ? -value : value, 0};
}

}  // namespace

ParsedReal ParseReal(std::string_view text) { return Parse(text); }

StoredReal ParseStoredReal(std::string_view text, Real6& out) {
  const ParsedReal parsed = Parse(text);
  if (parsed.ErrorPosition != 0) return StoredReal{parsed.ErrorPosition, false};
  return StoredReal{0, StoreReal(parsed.Value, out)};
}

}  // namespace merko
