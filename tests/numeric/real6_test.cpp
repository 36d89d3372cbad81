/*
 * Checks the six-byte real from both sides: how an extended value is rounded into its bytes and
 * how the bytes load back, including both ends of the range. Expected bytes are written out
 * literally, and values are compared as hex text so that a failure shows the bytes themselves.
 * Fixed tables cover known encodings and edges; seeded random values then test the round trip and
 * the rounding on a wider scale, the same ones on every run. The last tests go through
 * RoundingStore, where a sum is computed in Extended and rounded only when it is assigned.
 */
#include "numeric/real6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <type_traits>

#include "numeric/real6_math.h"

namespace merko {
namespace {

std::string Hex(const Real6& r) {
  std::string text;
  char byte[4];
  // Each byte takes two digits, a blank and the terminating zero, which fills the four characters
  // exactly. The blank after the last byte is dropped at the end.
  for (std::uint8_t b : r.Bytes) {
    std::snprintf(byte, sizeof byte, "%02X ", b);
    text += byte;
  }
  text.pop_back();
  return text;
}

// Takes the bytes in storage order: the exponent first, biased by 129 (0x81 is 2^0), then the
// fraction from its lowest byte up. The sign is the top bit of b5. So -2.5 = -1.25 * 2^1 has the
// exponent 0x82, and its fraction 0.25 gives 0x20 in b5, which with the sign is 0xA0.
Real6 Bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
            std::uint8_t b5) {
  return Real6{{b0, b1, b2, b3, b4, b5}};
}

struct StoreCase {
  const char* Name;
  Extended Value;
  bool Storable;
  Real6 Expected;  // meaningful when storable
};

// Too small and too large are treated differently: a magnitude below 2^-128 is stored as zero and
// counts as a success, while one that is 2^127 or more after rounding is refused, as are
// infinities and NaN.
TEST(Real6Test, StoresTheDocumentedBytesAndRoundsAsDocumented) {
  const Real6 zero{};
  const StoreCase cases[] = {
      {"one", 1.0L, true, Bytes(0x81, 0, 0, 0, 0, 0)},
      {"minus one", -1.0L, true, Bytes(0x81, 0, 0, 0, 0, 0x80)},
      {"minus two and a half", -2.5L, true, Bytes(0x82, 0, 0, 0, 0, 0xA0)},
      {"ten", 10.0L, true, Bytes(0x84, 0, 0, 0, 0, 0x20)},
      {"hundred", 100.0L, true, Bytes(0x87, 0, 0, 0, 0, 0x48)},
      {"zero", 0.0L, true, zero},
      {"negative zero", -0.0L, true, zero},
      {"smallest magnitude 2^-128", 0x1p-128L, true, Bytes(0x01, 0, 0, 0, 0, 0)},
      {"minus 2^-128", -0x1p-128L, true, Bytes(0x01, 0, 0, 0, 0, 0x80)},
      // Just below 2^-128 flushes to zero even though rounding would reach 2^-128.
      {"just below 2^-128", 0x1.fffffffffffffffep-129L, true, zero},
      {"minus just below 2^-128", -0x1.fffffffffffffffep-129L, true, zero},
      {"2^-129", 0x1p-129L, true, zero},
      {"minus 2^-200", -0x1p-200L, true, zero},
      {"extended denormal", std::numeric_limits<Extended>::denorm_min(), true, zero},
      // The 41st significant bit alone set: half-way, rounds away from zero (not to even).
      {"half-way rounds up", 1.0L + 0x1p-40L, true, Bytes(0x81, 1, 0, 0, 0, 0)},
      {"negative half-way rounds away from zero", -(1.0L + 0x1p-40L), true,
       Bytes(0x81, 1, 0, 0, 0, 0x80)},
      {"below half-way truncates", 1.0L + 0x1p-40L - 0x1p-63L, true, Bytes(0x81, 0, 0, 0, 0, 0)},
      {"above half-way rounds up", 1.0L + 0x1p-40L + 0x1p-63L, true, Bytes(0x81, 1, 0, 0, 0, 0)},
      {"odd kept bits, half-way", 1.0L + 0x1p-39L + 0x1p-40L, true, Bytes(0x81, 2, 0, 0, 0, 0)},
      // All 40 kept bits set and the first dropped one too: carry into the exponent.
      {"carry into the exponent", 2.0L - 0x1p-40L, true, Bytes(0x82, 0, 0, 0, 0, 0)},
      {"carry at -1", -(2.0L - 0x1p-40L), true, Bytes(0x82, 0, 0, 0, 0, 0x80)},
      {"largest", 0x1.fffffffffep126L, true, Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)},
      {"largest negative", -0x1.fffffffffep126L, true, Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF)},
      {"largest plus bits below half", 0x1.fffffffffep126L + (0x1p86L - 0x1p63L), true,
       Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)},
      {"2^127 refused", 0x1p127L, false, zero},
      {"rounds up to 2^127, refused", 0x1.ffffffffffp126L, false, zero},
      {"minus 2^127 refused", -0x1p127L, false, zero},
      {"1e300 refused", 1e300L, false, zero},
      {"infinity refused", std::numeric_limits<Extended>::infinity(), false, zero},
      {"minus infinity refused", -std::numeric_limits<Extended>::infinity(), false, zero},
      {"NaN refused", std::numeric_limits<Extended>::quiet_NaN(), false, zero},
  };
  for (const StoreCase& c : cases) {
    // The sentinel is neither zero nor any expected result, so a store that cleared or half wrote
    // its target before refusing would be noticed.
    const Real6 sentinel = Bytes(0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC);
    Real6 out = sentinel;
    const bool stored = StoreReal(c.Value, out);
    EXPECT_EQ(stored, c.Storable) << c.Name;
    if (c.Storable) {
      EXPECT_EQ(Hex(out), Hex(c.Expected)) << c.Name;
    } else {
      EXPECT_EQ(Hex(out), Hex(sentinel)) << c.Name << ": a refused value must leave out untouched";
    }
  }
}

TEST(Real6Test, LoadsTheDocumentedValuesExactly) {
  EXPECT_EQ(Bytes(0x81, 0, 0, 0, 0, 0).Value(), 1.0L);
  EXPECT_EQ(Bytes(0x82, 0, 0, 0, 0, 0xA0).Value(), -2.5L);
  EXPECT_EQ(Bytes(0x87, 0, 0, 0, 0, 0x48).Value(), 100.0L);
  EXPECT_EQ(Bytes(0x01, 0, 0, 0, 0, 0).Value(), 0x1p-128L);
  EXPECT_EQ(Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F).Value(), 0x1.fffffffffep126L);
  // The lowest fraction bit is worth 2^-39 of the leading one, because 39 fraction bits follow the
  // implied 1.
  EXPECT_EQ(Bytes(0x81, 1, 0, 0, 0, 0).Value(), 1.0L + 0x1p-39L);
}

TEST(Real6Test, ExponentZeroIsZeroWhateverTheOtherBytes) {
  // The last byte has the sign bit set, yet the loaded zero must be positive. Comparing with 0.0L
  // cannot show that, since -0.0 equals 0.0, hence the separate signbit check.
  const Real6 garbage = Bytes(0, 0xFF, 0x12, 0x34, 0x56, 0xFF);
  EXPECT_TRUE(garbage.IsZero());
  const Extended v = garbage.Value();
  EXPECT_EQ(v, 0.0L);
  EXPECT_FALSE(std::signbit(v));
  Real6 back = garbage;
  ASSERT_TRUE(StoreReal(v, back));
  EXPECT_EQ(back, Real6{}) << "zero is always written as six zero bytes";
}

TEST(Real6Test, EveryStoredValueLoadsAndStoresBackToTheSameBytes) {
  std::mt19937_64 random(20240601);
  auto check = [](const Real6& r) {
    // Starts from bytes with exponent 0, which no checked value has, so a store that left its
    // target alone could not pass.
    Real6 back = Bytes(0, 1, 2, 3, 4, 5);
    ASSERT_TRUE(StoreReal(r.Value(), back)) << Hex(r);
    ASSERT_EQ(Hex(back), Hex(r));
  };
  // Extremes of every field: exponent 1, 2, 128, 129, 254, 255; fraction 0, 1, all ones, top bit.
  const std::uint8_t exponents[] = {1, 2, 127, 128, 129, 130, 254, 255};
  const std::uint64_t fractions[] = {0, 1, (std::uint64_t{1} << 39) - 1, std::uint64_t{1} << 38,
                                     0x5555555555ULL & ((1ULL << 39) - 1)};
  for (std::uint8_t e : exponents) {
    for (std::uint64_t f : fractions) {
      for (int sign = 0; sign <= 1; ++sign) {
        Real6 r;
        r.Bytes[0] = e;
        // The sign goes above the 39 fraction bits. The loop then cuts the 40 bits into bytes,
        // lowest first, which puts bit 39 at the top of Bytes[5]: fraction 0 with sign 1 gives
        // 0x80 there.
        std::uint64_t bits = f | (static_cast<std::uint64_t>(sign) << 39);
        for (std::size_t i = 1; i <= 5; ++i) {
          r.Bytes[i] = static_cast<std::uint8_t>(bits & 0xFF);
          bits >>= 8;
        }
        check(r);
      }
    }
  }
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = random();
    Real6 r;
    for (std::size_t b = 0; b < 6; ++b) {
      r.Bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    // An exponent of 0 is zero whatever the rest holds and is written back as six zero bytes, so
    // such a value would not return the same bytes.
    if (r.Bytes[0] == 0) {
      r.Bytes[0] = 1;
    }
    check(r);
  }
}

TEST(Real6Test, StoringRoundsToTheNearerNeighbourAndNeverTwice) {
  // A value between two neighbours a < b of the six-byte grid goes to the nearer one; the exact
  // middle goes to the one further from zero. Checked against the loaded neighbours, so the test
  // does not re-derive the bit layout.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    Real6 a;
    for (std::size_t b = 0; b < 6; ++b) {
      a.Bytes[b] = static_cast<std::uint8_t>(random() >> 11);
    }
    a.Bytes[0] = static_cast<std::uint8_t>(1 + random() % 254);  // b stays below the overflow
    const Extended low = a.Value();
    // The distance between neighbours at this magnitude: 39 fraction bits below the leading one,
    // so 2^-39 for values from 1 up to 2. ilogb ignores the sign.
    const Extended ulp = std::ldexp(1.0L, std::ilogb(low) - 39);
    const Extended high = low + (low < 0 ? -ulp : ulp);
    const Extended middle = (low + high) / 2;  // exact: one more bit
    // Between 2^-2 and 2^-24 of the step. The smallest offset is thus 2^-63 of the leading bit,
    // the last place of a 64-bit significand, so adding it to the middle is still exact and a tiny
    // excess over the tie is really tested.
    const Extended offset = std::ldexp(ulp, -1 - static_cast<int>(1 + random() % 23));
    // Follows the sign of the value, so that subtracting it always moves towards zero, to low, and
    // adding it moves away from zero, to high.
    const Extended toward = low < 0 ? -offset : offset;
    Real6 out;
    ASSERT_TRUE(StoreReal(middle, out));
    EXPECT_EQ(out.Value(), high) << "middle " << Hex(a);
    ASSERT_TRUE(StoreReal(middle - toward, out));
    EXPECT_EQ(out.Value(), low) << "below middle " << Hex(a);
    ASSERT_TRUE(StoreReal(middle + toward, out));
    EXPECT_EQ(out.Value(), high) << "above middle " << Hex(a);
  }
}

// Unlike StoreReal, ToReal6 has no way to refuse: 1e39 lies above 2^127 (about 1.7e38) and becomes
// the largest value of the same sign, and NaN becomes zero.
TEST(Real6Test, ToReal6ClampsTooLargeValuesToTheLargestMagnitude) {
  EXPECT_EQ(Hex(ToReal6(1.0L)), "81 00 00 00 00 00");
  EXPECT_EQ(Hex(ToReal6(1e39L)), "FF FF FF FF FF 7F");
  EXPECT_EQ(Hex(ToReal6(-1e39L)), "FF FF FF FF FF FF");
  EXPECT_EQ(Hex(ToReal6(std::numeric_limits<Extended>::quiet_NaN())), "00 00 00 00 00 00");
}

TEST(RoundingStoreTest, RoundsOnceAtTheStore) {
  // 1 + 2^-41 + 2^-41 is 1 + 2^-40 in extended precision, which stores as 1 + 2^-39. Rounding
  // the partial sum first would give 1.
  const Real6 one = ToReal6(1.0L);
  // 2^-41 is held exactly, as it has an exponent of its own; it is only too fine to survive next
  // to 1, where the step is 2^-39. The two together make 2^-40, exactly half a step, which rounds
  // away from zero.
  const Real6 tiny = ToReal6(0x1p-41L);
  RoundingStore store;
  Real6 a = one;
  ASSERT_TRUE(store.Assign(a, a.Value() + tiny.Value() + tiny.Value()));
  EXPECT_EQ(a.Value(), 1.0L + 0x1p-39L);
  EXPECT_FALSE(store.Overflowed());
}

TEST(RoundingStoreTest, RemembersAnOverflowAndKeepsTheTarget) {
  RoundingStore store;
  const Real6 big = ToReal6(0x1p126L);
  Real6 a = big;
  // The sum is 3 * 2^126, beyond the limit of 2^127. It is formed in Extended without trouble, and
  // only the assignment fails.
  EXPECT_FALSE(store.Assign(a, a.Value() + 2 * big.Value()));
  EXPECT_EQ(a, big);
  EXPECT_TRUE(store.Overflowed());
  // The return value speaks for this one store, whereas Overflowed covers all stores made so far.
  // A caller can therefore run a whole calculation and ask once at the end.
  EXPECT_TRUE(store.Assign(a, 1.0L));
  EXPECT_TRUE(store.Overflowed()) << "a later good store does not clear the overflow";
}

// Only the store rounds: Extended does not turn into Real6 on its own.
static_assert(!std::is_convertible_v<Extended, Real6>);
static_assert(!std::is_assignable_v<Real6&, Extended>);
// The six bytes are the whole object, with no padding.
static_assert(sizeof(Real6) == 6);

}  // namespace
}  // namespace merko
