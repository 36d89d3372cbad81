#include "numeric/shortest_decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "numeric/powers.h"

// Method: the rounding interval of the six-byte value, found in integers, and the shortest
// decimal in it (as Ryu and Grisu-Exact find it for doubles), carried to 40 significant bits.
// Worked example: a typed 0.1 is held as 879609302221 * 2^-43. Every real from
// 879609302220.5 * 2^-43 = 0.0999999999999659 up to, not including, 879609302221.5 * 2^-43 =
// 0.1000000000000796 stores as the same bytes; the one-digit decimals in that interval are 0.1
// alone, so 0.1 is the shortest decimal.
//
// The entry field's reading is not exact rounding: powers of ten beyond 10^27 are rounded, and the
// digits times the power is rounded to 64 bits before the store rounds it to 40. Both move an end
// of the interval by far less than a unit of the 17th significant digit, so a decimal within
// kReadingMargin such units of an end is read back as the entry field reads it.
//
// Of the decimals of the shortest length, the nearest is the one the 17 leading digits round to,
// those digits formed as the extended scaling forms them (its multiplication done here in
// integers, rounded as the processor rounds it): where the value lies within a unit of the 17th
// digit of half-way between two decimals, that scaling decides, as it has decided before.

namespace merko {
namespace {

// Forty bits of significand are told apart by 14 significant digits (1 + 40 log10 2, rounded
// up); more are never needed.
constexpr int kMaxDigits = 14;

// Positional notation for magnitudes from 10^-6 up to just below 10^12; an exponent outside.
constexpr int kSmallestPlainPower = -6;
constexpr int kLargestPlainPower = 11;

// The leading digits that choose the nearest decimal of each length, and the finest unit the
// interval is measured in.
constexpr int kLeadingDigits = 17;

// How far from an end of the interval, in units of the 17th digit, a decimal is read back
// rather than judged by the interval; the reading's own roundings stay below a tenth of one.
constexpr std::uint64_t kReadingMargin = 16;

// 10^0 to 10^19, every power of ten below 2^64.
constexpr std::array<std::uint64_t, 20> kIntegerPowersOfTen = PowersOf<std::uint64_t, 20>(10);

__extension__ using Unsigned128 = unsigned __int128;

// The six-byte range needs powers of ten up to 10^56 for its scaling (10^-39 to 10^38, 17
// digits), none beyond.
constexpr int kScaleTableSize = 64;

// Up to 10^27 the powers of ten are held exactly (5^27 is below 2^63).
constexpr int kLargestExactPower = 27;

// A power of ten as ScaledByTen forms it, and the same exactly as Significand * 2^Twos.
struct ScalePower {
  Extended Value = 1;
  std::uint64_t Significand = 0;
  int Twos = 0;
};

const std::array<ScalePower, kScaleTableSize> kScaleTable = [] {
  std::array<ScalePower, kScaleTableSize> table{};
  for (int n = 0; n < kScaleTableSize; ++n) {
    ScalePower& power = table[static_cast<std::size_t>(n)];
    power.Value = PowerOfTen(n);
    int exponent = 0;
    const Extended fraction = std::frexp(power.Value, &exponent);  // in [1/2, 1)
    power.Significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    power.Twos = exponent - 64;
  }
  return table;
}();

// value * 10^k exactly as ScaledByTen forms it: one multiplication or division by the same power.
Extended Scaled(Extended value, int k) {
  if (k >= kScaleTableSize || -k >= kScaleTableSize) return ScaledByTen(value, k);
  if (k > 0) return value * kScaleTable[static_cast<std::size_t>(k)].Value;
  if (k < 0) return value / kScaleTable[static_cast<std::size_t>(-k)].Value;
  return value;
}

// x / 10^r for x below 2^58 and r up to 17 as a multiplication and a shift (Granlund and
// Montgomery): with l = ceil(log2 10^r) and m = ceil(2^(58 + l) / 10^r), x * m / 2^(58 + l)
// exceeds x / 10^r by less than 1 / 10^r, which never reaches the next whole number.
struct Reciprocal {
  std::uint64_t Factor = 0;
  int Shift = 0;
};

constexpr std::array<Reciprocal, 18> kReciprocalsOfTen = [] {
  std::array<Reciprocal, 18> table{};
  Unsigned128 power = 1;
  for (auto& reciprocal : table) {
    int bits = 0;
    while ((Unsigned128{1} << bits) < power) ++bits;
    reciprocal.Shift = 58 + bits;
    const Unsigned128 scale = Unsigned128{1} << reciprocal.Shift;
    reciprocal.Factor = static_cast<std::uint64_t>((scale + power - 1) / power);
    power *= 10;
  }
  return table;
}();

std::uint64_t DividedByTen(std::uint64_t x, int r) {
  const Reciprocal& reciprocal = kReciprocalsOfTen[static_cast<std::size_t>(r)];
  return static_cast<std::uint64_t>((static_cast<Unsigned128>(x) * reciprocal.Factor) >>
                                    reciprocal.Shift);
}

// The integer part of a value from 1 to below 2^64, taken from its bits: the same as a
// conversion, without the processor's rounding mode switched to cutting and back.
std::uint64_t WholePart(Extended value) {
  // The x86 extended format in memory: 64 bits of significand with the integer bit at the top,
  // then the exponent biased by 16383.
  std::uint64_t significand = 0;
  std::uint16_t exponent = 0;
  std::memcpy(&significand, &value, sizeof significand);
  std::memcpy(&exponent, reinterpret_cast<const unsigned char*>(&value) + sizeof significand,
              sizeof exponent);
  return significand >> (63 - ((exponent & 0x7FFFU) - 16383));
}

// The stored fraction below the leading one.
std::uint64_t FractionBits(const Real6& value) {
  // Least significant byte first, as x86 holds integers: four bytes in one load and the fifth
  // beside them, joined in registers (five bytes gathered in memory would be read back only
  // after both stores).
  std::uint32_t low = 0;
  std::memcpy(&low, &value.Bytes[1], sizeof low);
  const std::uint64_t bits = low | (std::uint64_t{value.Bytes[5]} << 32);
  return bits & ((std::uint64_t{1} << kFractionBits) - 1);
}

// The 40 significant bits m of a non-zero value m * 2^(e - 39).
std::uint64_t SignificantBits(const Real6& value) {
  return FractionBits(value) | (std::uint64_t{1} << kFractionBits);
}

// The magnitude * 10^k as Scaled forms it in extended precision, against 10^16 and 10^17.
struct ScaledMagnitude {
  int Range = 0;              // -1: below 10^16; 1: 10^17 or more; 0: between
  std::uint64_t Nearest = 0;  // when between: the integer nearest, half-way up
};

ScaledMagnitude ScaledFromBits(std::uint64_t significand, int twos);

// significant: the magnitude's 40 significant bits, taken once from the bytes.
ScaledMagnitude ScaledMagnitudeOf(const Real6& magnitude, std::uint64_t significant, int k) {
  if (k > 0 && k < kScaleTableSize) {
    // A multiplication, done in integers exactly as the processor does it: the 104-bit product of
    // the 40 significant bits and the power's 64, rounded to 64 bits, half-way to even.
    const ScalePower& power = kScaleTable[static_cast<std::size_t>(k)];
    const Unsigned128 product = static_cast<Unsigned128>(significant) * power.Significand;
    // 64 + kFractionBits bits or one more; those beyond 64 are cut.
    const int cut = (product >> (64 + kFractionBits)) != 0 ? kFractionBits + 1 : kFractionBits;
    std::uint64_t significand = static_cast<std::uint64_t>(product >> cut);
    const std::uint64_t rest =
        static_cast<std::uint64_t>(product) & ((std::uint64_t{1} << cut) - 1);
    const std::uint64_t half = std::uint64_t{1} << (cut - 1);
    int twos = BinaryExponent(magnitude) - kFractionBits + power.Twos + cut;
    if (rest > half || (rest == half && (significand & 1U) != 0)) {
      if (++significand == 0) {
        significand = std::uint64_t{1} << 63;
        ++twos;
      }
    }
    return ScaledFromBits(significand, twos);
  }
  const Extended scaled = Scaled(magnitude.Value(), k);
  if (scaled >= 1e17L) return {1, 0};
  if (scaled < 1e16L) return {-1, 0};
  return {0, WholePart(scaled + 0.5L)};
}

// significand * 2^twos, the significand's top bit set.
ScaledMagnitude ScaledFromBits(std::uint64_t significand, int twos) {
  if (twos >= 0) return {1, 0};  // 2^63 or more
  const int shift = -twos;
  const std::uint64_t whole = shift >= 64 ? 0 : significand >> shift;
  if (whole >= kIntegerPowersOfTen[kLeadingDigits]) return {1, 0};
  if (whole < kIntegerPowersOfTen[kLeadingDigits - 1]) return {-1, 0};
  // At 10^16 and above a half is a whole number of units of the last bit, so the processor's
  // scaled + 0.5 is exact and cutting it gives the whole part, one more when the first bit below
  // the point is set.
  return {0, whole + ((significand >> (shift - 1)) & 1U)};
}

// The leading 17 significant digits of the magnitude as an integer, and the power of ten of the
// first. Scaling in extended precision leaves the last of them a few units off; the digits that
// choose the nearest decimal of a length are at most 14.
struct LeadingDigits {
  std::uint64_t Digits = 0;  // 10^16 <= Digits < 10^17
  int Power = 0;
};

// The first guess of the power of ten of a binary exponent from log10(2) = 0.30103.
int PowerGuess(int binaryExponent) {
  return binaryExponent * 30103 / 100000 - (binaryExponent < 0 ? 1 : 0);
}

// For each exponent byte, the smallest 40 significant bits at which the magnitude reaches the
// power of ten after PowerGuess's (none where the binade ends below it): with it the power of the
// leading digit is known before any scaling, for all but the values at a power of ten itself.
const std::array<std::uint64_t, 256> kNextPowerFrom = [] {
  std::array<std::uint64_t, 256> table{};
  for (int byte = 1; byte < 256; ++byte) {
    const int binaryExponent = byte - 129;
    // 10^(guess + 1) / 2^(e - 39), in the extended format; its rounding is settled by the check
    // of the scaled magnitude.
    const Extended bits =
        std::ldexp(ScaledByTen(1, PowerGuess(binaryExponent) + 1), kFractionBits - binaryExponent);
    table[static_cast<std::size_t>(byte)] = bits >= std::ldexp(Extended{1}, 63)
                                                ? ~std::uint64_t{0}
                                                : static_cast<std::uint64_t>(std::ceil(bits));
  }
  return table;
}();

// How far within 10^16 and 10^17, in units of the 17th digit, the scaled magnitude of a guessed
// power must lie for no other power to land there too: far beyond the scaling's roundings.
constexpr std::uint64_t kClearOfEnds = 1000000;

LeadingDigits Leading(const Real6& magnitude, std::uint64_t significant) {
  // From the binary exponent a first guess of the power of ten, the next power where the
  // significant bits reach it. Where the scaling by that guess lies clearly between 10^16 and
  // 10^17, the walk below would end there with the same scaling; otherwise the walk settles it.
  const int binaryExponent = BinaryExponent(magnitude);
  const int guess =
      PowerGuess(binaryExponent) + (significant >= kNextPowerFrom[magnitude.Bytes[0]] ? 1 : 0);
  ScaledMagnitude scaled = ScaledMagnitudeOf(magnitude, significant, kLeadingDigits - 1 - guess);
  int power = guess;
  const bool clear = scaled.Range == 0 &&
                     scaled.Nearest >= kIntegerPowersOfTen[kLeadingDigits - 1] + kClearOfEnds &&
                     scaled.Nearest + kClearOfEnds < kIntegerPowersOfTen[kLeadingDigits];
  if (!clear) {
    power = PowerGuess(binaryExponent);
    scaled = ScaledMagnitudeOf(magnitude, significant, kLeadingDigits - 1 - power);
    while (scaled.Range > 0) {
      ++power;
      scaled = ScaledMagnitudeOf(magnitude, significant, kLeadingDigits - 1 - power);
    }
    while (scaled.Range < 0) {
      --power;
      scaled = ScaledMagnitudeOf(magnitude, significant, kLeadingDigits - 1 - power);
    }
  }
  LeadingDigits leading{scaled.Nearest, power};
  if (leading.Digits >= kIntegerPowersOfTen[kLeadingDigits]) {  // rounded up to 10^17
    leading.Digits /= 10;
    ++leading.Power;
  }
  return leading;
}

// 5^n for the scaling of the interval's ends to the 17th digit's unit: up to 5^55 (for values
// near 2^-128), below 2^128.
constexpr int kFivesTableSize = 58;
constexpr std::array<Unsigned128, kFivesTableSize> kPowersOfFive =
    PowersOf<Unsigned128, kFivesTableSize>(5);

// A non-negative integer of up to 192 bits, least significant word first: the interval's ends
// times a power of five before they are brought to the 17th digit's unit.
using Wide = std::array<std::uint64_t, 3>;

// ceil(wide / 2^shift), which fits in 64 bits.
std::uint64_t ShiftedUp(const Wide& wide, int shift) {
  const int words = shift / 64;
  const int bits = shift % 64;
  bool rest = false;
  for (int i = 0; i < words && i < 3; ++i) rest = rest || wide[static_cast<std::size_t>(i)] != 0;
  const auto word = [&](int i) { return i < 3 ? wide[static_cast<std::size_t>(i)] : 0; };
  std::uint64_t low = word(words);
  if (bits != 0) {
    rest = rest || (low & ((std::uint64_t{1} << bits) - 1)) != 0;
    low = (low >> bits) | (word(words + 1) << (64 - bits));
  }
  return low + (rest ? 1 : 0);
}

// ceil(a * 2^twos * 10^tens) for the 43-bit numerator of an end of the interval; the result is
// the end in units of 10^-tens, below 2^57.
std::uint64_t EndInUnits(std::uint64_t a, int twos, int tens) {
  twos += tens;  // 10^tens = 5^tens * 2^tens
  if (tens > 0) {
    // 5^tens up to 5^55, below 2^128: two partial products of a times its halves.
    const Unsigned128 five = kPowersOfFive[static_cast<std::size_t>(tens)];
    const Unsigned128 low = static_cast<Unsigned128>(a) * static_cast<std::uint64_t>(five);
    const Unsigned128 high = static_cast<Unsigned128>(a) * static_cast<std::uint64_t>(five >> 64);
    const Unsigned128 middle = (low >> 64) + static_cast<std::uint64_t>(high);
    const Wide wide{
        static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(middle),
        static_cast<std::uint64_t>(high >> 64) + static_cast<std::uint64_t>(middle >> 64)};
    return twos >= 0 ? wide[0] << twos : ShiftedUp(wide, -twos);
  }
  // The value lies at 10^17 and above (the ends come out near 10^16 in units of 10^-tens), so a
  // at most 2^43 is shifted left, by less than 2^64.
  Unsigned128 scaled = twos >= 0 ? static_cast<Unsigned128>(a) << twos
                                 : static_cast<Unsigned128>(ShiftedUp(Wide{a, 0, 0}, -twos));
  const auto five = static_cast<std::uint64_t>(kPowersOfFive[static_cast<std::size_t>(-tens)]);
  return static_cast<std::uint64_t>(scaled / five + (scaled % five != 0 ? 1 : 0));
}

// The reals that store as the value's magnitude form [Low, High) in units of 10^Unit (the 17th
// digit's), each end rounded up to an integer, so that an integer x lies in the interval exactly
// when Low <= x < High.
struct Interval {
  std::uint64_t Low = 0;
  std::uint64_t High = 0;
  int Unit = 0;
};

Interval RoundingInterval(const Real6& value, int unit) {
  const std::uint64_t fraction = FractionBits(value);
  // The value is m * 2^(e - 39), with m the 40 significant bits; the ends are counted in quarters
  // of the last bit.
  const std::uint64_t quarters = ((std::uint64_t{1} << kFractionBits) | fraction) * 4;
  const int twos = BinaryExponent(value) - kFractionBits - 2;
  // Half-way rounds away from zero: the lower midpoint stores as the value, the upper one as the
  // next. Above a power of two the values below lie half as far; below the smallest power,
  // everything stores as zero.
  std::uint64_t below = 2;
  if (fraction == 0) below = value.Bytes[0] == 1 ? 0 : 1;
  const int tens = -unit;
  if (tens > 0 && tens <= kLargestExactPower) {
    // The power of ten as held is exact: each end is quarters * Significand * 2^(twos + Twos),
    // one product, cut and rounded up.
    const ScalePower& power = kScaleTable[static_cast<std::size_t>(tens)];
    const int shift = -(twos + power.Twos);  // from 48 to 106: the ends lie below 2^57
    const auto end = [&](std::uint64_t a) {
      const Unsigned128 product = static_cast<Unsigned128>(a) * power.Significand;
      // Cut in two steps of 64-bit shifts: the low 48 bits, then the rest of the shift.
      const auto low = static_cast<std::uint64_t>(product) & ((std::uint64_t{1} << 48) - 1);
      const auto upper = static_cast<std::uint64_t>(product >> 48);
      const int rest = shift - 48;
      const bool cutOff = low != 0 || (upper & ((std::uint64_t{1} << rest) - 1)) != 0;
      return (upper >> rest) + (cutOff ? 1 : 0);
    };
    return {end(quarters - below), end(quarters + 2), unit};
  }
  return {EndInUnits(quarters - below, twos, tens), EndInUnits(quarters + 2, twos, tens), unit};
}

// value * 10^k as the entry field reads the text of that decimal: the digits collected exactly,
// then scaled by the power of ten in one step, then stored.
bool ReadsBackAs(std::uint64_t digits, int k, const Real6& magnitude) {
  Real6 stored;
  return StoreReal(Scaled(static_cast<Extended>(digits), k), stored) && stored == magnitude;
}

// Whether the decimal digits * 10^k stores as the magnitude: judged by the interval, and read
// back where it lies within the reading's margin of an end.
bool StoresAs(std::uint64_t digits, int k, const Interval& interval, const Real6& magnitude) {
  const std::uint64_t x = digits * kIntegerPowersOfTen[static_cast<std::size_t>(k - interval.Unit)];
  if (x + kReadingMargin < interval.Low || x >= interval.High + kReadingMargin) return false;
  if (x >= interval.Low + kReadingMargin && x + kReadingMargin < interval.High) return true;
  return ReadsBackAs(digits, k, magnitude);
}

// Whether some multiple of 10^(17 - d) in the 17th digit's unit lies in the interval widened by
// the margin: where none does, no decimal of d digits stores as the value.
bool LengthMayFit(const Interval& interval, int d) {
  const int r = kLeadingDigits - d;
  const std::uint64_t last = interval.High + kReadingMargin - 1;
  return DividedByTen(last, r) * kIntegerPowersOfTen[static_cast<std::size_t>(r)] +
             kReadingMargin >=
         interval.Low;
}

// digits * 10^Exponent, the digits an integer, trailing zeros allowed.
struct Decimal {
  std::uint64_t Digits = 0;
  int Exponent = 0;
};

// Of the nearest d-digit decimal as the leading digits round it (half-way up) and its two
// neighbours of d digits, the first that stores as the value: the nearest, else the one below,
// else the one above. Its neighbours matter near a power of two, where the six-byte values lie
// closer on one side. Of two neighbours, at most one can store as the value when the nearest
// does not.
bool Nearest(const LeadingDigits& leading, int d, const Interval& interval, const Real6& magnitude,
             Decimal& best) {
  const std::uint64_t rounding = DividedByTen(leading.Digits, kLeadingDigits - 1 - d);
  std::uint64_t digits = rounding / 10;
  if (rounding % 10 >= 5) ++digits;
  int k = leading.Power - (d - 1);
  const std::uint64_t smallest = kIntegerPowersOfTen[static_cast<std::size_t>(d - 1)];
  if (digits == smallest * 10) {  // rounded up to d + 1 digits: 10^d, held as 10^(d-1) * 10
    digits = smallest;
    ++k;
  }
  std::uint64_t found = 0;
  if (StoresAs(digits, k, interval, magnitude)) {
    found = digits;
  } else if (digits > smallest && StoresAs(digits - 1, k, interval, magnitude)) {
    found = digits - 1;
  } else if (digits + 1 < smallest * 10 && StoresAs(digits + 1, k, interval, magnitude)) {
    found = digits + 1;
  } else {
    return false;
  }
  best.Digits = found;
  best.Exponent = k;
  return true;
}

// The shortest decimal of a non-zero value, its sign aside.
Decimal ShortestMagnitude(const Real6& value) {
  Real6 magnitude = value;
  magnitude.Bytes[5] &= 0x7FU;
  // The bits are read from the value as it was handed over: read from the copy whose sign was
  // just cleared, they would wait for that store.
  const LeadingDigits leading = Leading(magnitude, SignificantBits(value));
  const Interval interval = RoundingInterval(value, leading.Power - (kLeadingDigits - 1));
  // The first length whose grid meets the interval is almost always the answer; where its
  // nearest decimals miss the interval, the next length is tried.
  Decimal best;
  for (int d = 1; d <= kMaxDigits; ++d) {
    if (LengthMayFit(interval, d) && Nearest(leading, d, interval, magnitude, best)) {
      return best;
    }
  }
  // Not reached for any six-byte value; the leading digits rounded to 16.
  return {leading.Digits / 10 + (leading.Digits % 10 >= 5 ? 1 : 0), leading.Power - 15};
}

// The most significant digits ShortestMagnitude gives (16, where the search would find none),
// and the block a padded copy moves at once.
constexpr std::size_t kBlock = 16;

// A decimal's digits as text, the trailing zeros moved into the exponent. Text holds a block
// beyond the digits, so that a block copied from any digit stays inside it.
struct DigitText {
  char Text[2 * kBlock + 4]{};
  int Count = 0;
  int Exponent = 0;
};

DigitText DigitsOf(const Decimal& decimal) {
  DigitText digits;
  // 10^16 is the one with 17 characters; it keeps one.
  const char* last = std::to_chars(digits.Text, digits.Text + kBlock + 1, decimal.Digits).ptr;
  digits.Exponent = decimal.Exponent;
  while (last - digits.Text > 1 && last[-1] == '0') {
    --last;
    ++digits.Exponent;
  }
  digits.Count = static_cast<int>(last - digits.Text);
  return digits;
}

bool IsNegative(const Real6& value) { return (value.Bytes[5] & 0x80U) != 0; }

// The longest text of an int: a sign and ten digits.
constexpr std::size_t kIntLength = 11;

// What WriteText adds to the digits at most: a sign, and "0." with five zeros, or eleven zeros,
// or a point, an 'E' and the exponent of an int.
constexpr std::size_t kBesideDigits = 3 + kIntLength;

// The entry field's form of the non-zero (-1)^negative * digits * 10^exponent, written at out;
// returns the end. Without Padded, out has room for digits.size() + kBesideDigits characters.
// Padded, every copy is a whole block of kBlock characters, cut back to the part wanted (a
// copy of constant size needs no call): the digits are at most kBlock, a block beyond them is
// readable, and out has kShortestDecimalRoom characters of room.
template <bool Padded>
char* WriteText(bool negative, std::string_view digits, int exponent, char* out) {
  const int count = static_cast<int>(digits.size());
  // The power of ten of the leading digit.
  const int leading = exponent + count - 1;
  if (negative) *out++ = '-';
  const auto put = [&out](std::string_view part) {
    std::memcpy(out, part.data(), Padded ? kBlock : part.size());
    out += part.size();
  };
  const auto zeros = [&out](int n) {
    std::memset(out, '0', Padded ? kBlock : static_cast<std::size_t>(n));
    out += n;
  };
  if (leading < kSmallestPlainPower || leading > kLargestPlainPower) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      put(digits.substr(1));
    }
    *out++ = 'E';
    return std::to_chars(out, out + kIntLength, leading).ptr;
  }
  if (exponent >= 0) {
    put(digits);
    zeros(exponent);
  } else if (leading >= 0) {
    const auto whole = static_cast<std::size_t>(leading) + 1;
    put(digits.substr(0, whole));
    *out++ = '.';
    put(digits.substr(whole));
  } else {
    *out++ = '0';
    *out++ = '.';
    zeros(-leading - 1);
    put(digits);
  }
  return out;
}

}  // namespace

DecimalNumber ShortestDecimal(const Real6& value) {
  if (value.IsZero()) {
    return DecimalNumber{};
  }
  const DigitText digits = DigitsOf(ShortestMagnitude(value));
  DecimalNumber number;
  number.Negative = IsNegative(value);
  number.Digits.assign(digits.Text, static_cast<std::size_t>(digits.Count));
  number.Exponent = digits.Exponent;
  return number;
}

char* WriteShortestDecimal(const Real6& value, char* out) {
  if (value.IsZero()) {
    *out = '0';
    return out + 1;
  }
  const DigitText digits = DigitsOf(ShortestMagnitude(value));
  return WriteText<true>(IsNegative(value),
                         std::string_view(digits.Text, static_cast<std::size_t>(digits.Count)),
                         digits.Exponent, out);
}

void AppendShortestDecimal(const Real6& value, std::string& text) {
  char out[kShortestDecimalRoom];
  const char* end = WriteShortestDecimal(value, out);
  text.append(out, static_cast<std::size_t>(end - out));
}

void AppendDecimalText(const DecimalNumber& number, std::string& text) {
  if (number.Digits.empty()) {
    text += '0';
    return;
  }
  const std::size_t start = text.size();
  text.resize(start + number.Digits.size() + kBesideDigits);
  const char* end =
      WriteText<false>(number.Negative, number.Digits, number.Exponent, text.data() + start);
  text.resize(static_cast<std::size_t>(end - text.data()));
}

std::string DecimalText(const DecimalNumber& number) {
  std::string text;
  AppendDecimalText(number, text);
  return text;
}

}  // namespace merko
