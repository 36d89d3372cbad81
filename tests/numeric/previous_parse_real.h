#pragma once
// ParseReal and StoreReal as they were before the digits were gathered in an integer and the
// powers of ten came from a table: every digit taken as value * 10 + digit in extended
// precision, every power of ten formed by squaring, a non-finite value found by the library's
// classification. Kept as the reference that the faster reading must match bit for bit.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "numeric/parse_real.h"
#include "numeric/real6.h"

namespace merko::previous {

inline Extended Power(Extended base, std::uint64_t n) {
  Extended result = 1;
  Extended square = base;
  while (n > 0) {
    if ((n & 1U) != 0) result *= square;
    n >>= 1;
    if (n > 0) square *= square;
  }
  return result;
}

inline Extended ScaledByTen(Extended value, std::int64_t k) {
  constexpr std::int64_t kMaxScaleStep = 4900;
  while (k > 0) {
    const std::int64_t step = k < kMaxScaleStep ? k : kMaxScaleStep;
    value *= Power(10, static_cast<std::uint64_t>(step));
    k -= step;
  }
  while (k < 0) {
    const std::int64_t step = -k < kMaxScaleStep ? -k : kMaxScaleStep;
    value /= Power(10, static_cast<std::uint64_t>(step));
    k += step;
  }
  return value;
}

inline ParsedReal ParseReal(std::string_view text) {
  constexpr int kMaxExponent = 4998;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto reject = [](std::size_t index) { return ParsedReal{0, static_cast<int>(index + 1)}; };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  Extended value = 0;
  std::int64_t digitsBehindPoint = 0;
  const std::size_t numberStart = i;
  while (i < n && isDigit(text[i])) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) {
      value = value * 10 + (text[i] - '0');
      ++digitsBehindPoint;
      ++i;
    }
  }
  if (i == numberStart) return reject(i);
  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    if (i == n || !isDigit(text[i])) return reject(i);
    while (i < n && isDigit(text[i])) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > kMaxExponent) return reject(i);
      ++i;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (i < n) return reject(i);
  if (value != 0) value = ScaledByTen(value, exponent - digitsBehindPoint);
  if (std::isinf(value)) return reject(n);
  return ParsedReal{negative ? -value : value, 0};
}

// StoreReal's refusal of the infinities and NaNs before it looks at the bits; the rest is the
// same function.
inline bool StoreReal(Extended value, Real6& out) {
  if (std::isnan(value) || std::isinf(value)) return false;
  return merko::StoreReal(value, out);
}

}  // namespace merko::previous
