#include "numeric/real6.h"

#include <cmath>
#include <cstring>

namespace merko {

namespace {

// The 80-bit extended format as it lies in memory on x86: eight bytes of significand (least
// significant first, explicit integer bit at the top), then sign and 15-bit exponent.
struct ExtendedBits {
  std::uint64_t Significand = 0;
  std::uint16_t Exponent = 0;  // biased by 16383
  bool Negative = false;
};

ExtendedBits Decompose(Extended value) {
  unsigned char raw[sizeof(Extended)] = {};
  std::memcpy(raw, &value, sizeof value);
  ExtendedBits bits;
  std::memcpy(&bits.Significand, raw, 8);
  const unsigned top = static_cast<unsigned>(raw[8]) | (static_cast<unsigned>(raw[9]) << 8);
  bits.Exponent = static_cast<std::uint16_t>(top & 0x7FFFU);
  bits.Negative = (top & 0x8000U) != 0;
  return bits;
}

Extended Compose(const ExtendedBits& bits) {
  unsigned char raw[sizeof(Extended)] = {};
  std::memcpy(raw, &bits.Significand, 8);
  const unsigned top = bits.Exponent | (bits.Negative ? 0x8000U : 0U);
  raw[8] = static_cast<unsigned char>(top & 0xFFU);
  raw[9] = static_cast<unsigned char>(top >> 8);
  Extended value;
  std::memcpy(&value, raw, sizeof value);
  return value;
}

// The six-byte exponent e and the extended exponent E differ by this bias difference.
constexpr int kExponentOffset = 16254;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr int kDroppedBits = 63 - kFractionBits;  // 64-bit significand, the integer bit included
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << kFractionBits;
constexpr std::uint64_t kFractionMask = kLeadingBit - 1;
// The sign stands just above the fraction: bit 7 of byte 5.
constexpr std::uint64_t kSignBit = kLeadingBit;

}  // namespace

Extended Real6::Value() const {
  const int e = Bytes[0];
  if (e == 0) {
    return 0;
  }
  std::uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) {
    fraction = (fraction << 8) | Bytes[static_cast<std::size_t>(i)];
  }
  ExtendedBits bits;
  bits.Negative = (fraction & kSignBit) != 0;
  bits.Significand = kIntegerBit | ((fraction & kFractionMask) << kDroppedBits);
  bits.Exponent = static_cast<std::uint16_t>(e + kExponentOffset);
  return Compose(bits);
}

bool StoreReal(Extended value, Real6& out) {
  const ExtendedBits bits = Decompose(value);
  // The highest exponent holds the infinities and the NaNs, which have no six-byte form.
  if (bits.Exponent == 0x7FFFU) {
    return false;
  }
  int e = static_cast<int>(bits.Exponent) - kExponentOffset;
  if (e <= 0) {
    // Zero, extended denormals and every magnitude below 2^-128, whatever the sign.
    out = Real6{};
    return true;
  }
  if ((bits.Significand & kIntegerBit) == 0) {
    // An unnormal bit pattern; no arithmetic produces it and the processor refuses it too.
    return false;
  }
  if (e >= 256) {
    return false;
  }
  std::uint64_t kept = bits.Significand >> kDroppedBits;  // the integer bit and the fraction
  if (((bits.Significand >> (kDroppedBits - 1)) & 1U) != 0) {
    ++kept;  // half-way rounds away from zero: only the first dropped bit is looked at
    if (kept == kLeadingBit << 1) {
      kept = kLeadingBit;
      ++e;
      if (e >= 256) {
        return false;
      }
    }
  }
  std::uint64_t fraction = kept & kFractionMask;
  if (bits.Negative) {
    fraction |= kSignBit;
  }
  out.Bytes[0] = static_cast<std::uint8_t>(e);
  for (std::size_t i = 1; i <= 5; ++i) {
    out.Bytes[i] = static_cast<std::uint8_t>(fraction & 0xFFU);
    fraction >>= 8;
  }
  return true;
}

Real6 ToReal6(Extended value) {
  Real6 result;
  if (StoreReal(value, result)) {
    return result;
  }
  if (std::isnan(value)) {
    return Real6{};
  }
  result.Bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  if (std::signbit(value)) {
    result.Bytes[5] = 0xFF;
  }
  return result;
}

}  // namespace merko
