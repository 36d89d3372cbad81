#include "solver/exact_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "numeric/powers.h"
#include "solver/exact_solve.h"

namespace merko {
namespace {

// A loaded six-byte value as Mantissa * 2^Shift, the mantissa a signed integer of 40 bits.
struct Dyadic {
  long Mantissa = 0;
  long Shift = 0;
};

Dyadic Exactly(const Real6& value) {
  if (value.IsZero()) return {};
  const int exponent = BinaryExponent(value);
  const auto mantissa =
      static_cast<long>(PowerOfTwo(kFractionBits - exponent) * std::fabs(value.Value()));
  return {value.Value() < 0 ? -mantissa : mantissa, static_cast<long>(exponent - kFractionBits)};
}

mpz_class Shifted(const mpz_class& z, long shift) {
  mpz_class out;
  mpz_mul_2exp(out.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
  return out;
}

// The nearest six-byte value to numerator / denominator (denominator > 0), half-way away from
// zero as every store rounds; false when it lies beyond the six-byte range.
bool NearestReal6(const mpz_class& numerator, const mpz_class& denominator, Real6& out) {
  const int sign = sgn(numerator);
  if (sign == 0) {
    out = Real6{};
    return true;
  }
  const mpz_class magnitude = abs(numerator);
  // 2^e <= magnitude / denominator < 2^(e+1): from the sizes in bits, then corrected.
  long e = static_cast<long>(mpz_sizeinbase(magnitude.get_mpz_t(), 2)) -
           static_cast<long>(mpz_sizeinbase(denominator.get_mpz_t(), 2));
  const auto below = [&](long power) {  // magnitude / denominator < 2^power
    return power >= 0 ? magnitude < Shifted(denominator, power)
                      : Shifted(magnitude, -power) < denominator;
  };
  if (below(e)) --e;
  // Beyond the range, and below it by more than rounding can make up, the exponent alone decides.
  if (e >= kOverflowExponent) return false;
  if (e < kMinExponent - 1) {
    out = Real6{};
    return true;
  }
  // 40 significant bits: the integer part of magnitude / denominator * 2^(kFractionBits - e),
  // rounded up when the first dropped bit is set, that is when the rest is at least half the
  // divisor.
  const long shift = kFractionBits - e;
  const mpz_class dividend = shift >= 0 ? Shifted(magnitude, shift) : magnitude;
  const mpz_class divisor = shift >= 0 ? denominator : Shifted(denominator, -shift);
  mpz_class kept;
  mpz_class rest;
  mpz_tdiv_qr(kept.get_mpz_t(), rest.get_mpz_t(), dividend.get_mpz_t(), divisor.get_mpz_t());
  if (Shifted(rest, 1) >= divisor) ++kept;
  const Extended value =
      static_cast<Extended>(kept.get_ui()) * PowerOfTwo(static_cast<int>(e - kFractionBits));
  return StoreReal(sign < 0 ? -value : value, out);
}

// Some |v[j] - exact[j]| beyond 1 / kAgreementScale of the largest |exact[j]|. With
// v[j] = M 2^s and exact[j] = N / D, every term is scaled by D and by 2^-(smallest s), so that the
// comparison is one of integers.
bool Off(const Real6* v, const ExactVector& exact, int n) {
  std::array<Dyadic, kMatrixColumns> values;
  long smallest = 0;
  for (int j = 1; j <= n; ++j) {
    values[j] = Exactly(v[j]);
    if (values[j].Mantissa != 0) smallest = std::min(smallest, values[j].Shift);
  }
  mpz_class size = 0;
  mpz_class error = 0;
  for (int j = 1; j <= n; ++j) {
    const mpz_class scaled = Shifted(exact.Numerators[j], -smallest);
    const mpz_class value =
        Shifted(mpz_class(values[j].Mantissa) * exact.Denominator, values[j].Shift - smallest);
    size = std::max(size, mpz_class(abs(scaled)));
    error = std::max(error, mpz_class(abs(value - scaled)));
  }
  return size < error * kAgreementScale;
}

bool Agrees(const ExactSolution& exact, int n, const Solution& sixByte) {
  const int k = sixByte.FreeCount;
  if (k != exact.FreeCount) return false;
  if (k < 0) return true;
  if (k == 0) return !Off(sixByte.X.data(), exact.Vectors[0], n);
  for (int r = 0; r <= k; ++r) {
    if (Off(sixByte.Basis[r].data(), exact.Vectors[r], n)) return false;
  }
  return true;
}

// Each value of the exact vector rounded to six bytes; false when one lies beyond the range.
bool RoundedToSixBytes(const ExactVector& v, int n, Real6* out) {
  for (int j = 1; j <= n; ++j) {
    if (!NearestReal6(v.Numerators[j], v.Denominator, out[j])) return false;
  }
  return true;
}

// The exact result in the six-byte one's place, as `check` says, each value rounded to six bytes;
// Overflow when one of them lies beyond the range.
ExactOutcome InPlaceOfSixBytes(ExactCheck check, ExactSolution exact, int n) {
  ExactOutcome outcome{check, {}, std::move(exact)};
  Solution& out = outcome.Replacement;
  out.FreeCount = outcome.Exact.FreeCount;
  bool within = true;
  if (out.FreeCount == 0) within = RoundedToSixBytes(outcome.Exact.Vectors[0], n, out.X.data());
  for (int r = 0; within && r <= out.FreeCount && out.FreeCount > 0; ++r) {
    within = RoundedToSixBytes(outcome.Exact.Vectors[r], n, out.Basis[r].data());
  }
  if (!within) return {ExactCheck::Overflow, {}, std::move(outcome.Exact)};
  return outcome;
}

}  // namespace

ExactOutcome CheckExactly(const Matrix& entered, std::int16_t n, const Solution& sixByte) {
  const int size = std::clamp<int>(n, 1, kMaxVariables);
  ExactSolution exact = SolveExactly(entered, n);
  if (Agrees(exact, size, sixByte)) return {ExactCheck::Stands, {}, std::move(exact)};
  return InPlaceOfSixBytes(ExactCheck::Replaced, std::move(exact), size);
}

ExactOutcome SettleExactly(const Matrix& entered, std::int16_t n) {
  return InPlaceOfSixBytes(ExactCheck::Settled, SolveExactly(entered, n),
                           std::clamp<int>(n, 1, kMaxVariables));
}

}  // namespace merko
