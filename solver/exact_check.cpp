#include "solver/exact_check.h"

#include <algorithm>
#include <array>
#include <cmath>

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
  const auto mantissa = static_cast<long>(PowerOfTwo(39 - exponent) * std::fabs(value.Value()));
  return {value.Value() < 0 ? -mantissa : mantissa, exponent - 39L};
}

mpz_class Shifted(const mpz_class& z, long shift) {
  mpz_class out;
  mpz_mul_2exp(out.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
  return out;
}

// The nearest six-byte value to numerator / denominator (denominator > 0), half-way away from
// zero as every store rounds; false when it lies beyond the six-byte range.
bool Nearest(const mpz_class& numerator, const mpz_class& denominator, Real6& out) {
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
  // Far outside the range the exponent alone decides.
  if (e >= 128) return false;
  if (e < -130) {
    out = Real6{};
    return true;
  }
  // 40 significant bits: the integer part of magnitude / denominator * 2^(39 - e), rounded up
  // when the first dropped bit is set, that is when the rest is at least half the divisor.
  const long shift = 39 - e;
  const mpz_class dividend = shift >= 0 ? Shifted(magnitude, shift) : magnitude;
  const mpz_class divisor = shift >= 0 ? denominator : Shifted(denominator, -shift);
  mpz_class kept;
  mpz_class rest;
  mpz_tdiv_qr(kept.get_mpz_t(), rest.get_mpz_t(), dividend.get_mpz_t(), divisor.get_mpz_t());
  if (Shifted(rest, 1) >= divisor) ++kept;
  const Extended value =
      static_cast<Extended>(kept.get_ui()) * PowerOfTwo(static_cast<int>(e - 39));
  return StoreReal(sign < 0 ? -value : value, out);
}

// The benchmark's "off": some |v[j] - exact[j]| beyond 10^-6 of the largest |exact[j]|. With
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
  return size < error * 1000000;
}

bool Agrees(const ExactSolution& exact, int n, std::int16_t freeCount, const Vector& x,
            const Matrix& basis) {
  if (freeCount != exact.FreeCount) return false;
  if (freeCount < 0) return true;
  if (freeCount == 0) return !Off(x.data(), exact.Vectors[0], n);
  for (int r = 0; r <= freeCount; ++r) {
    if (Off(basis[r].data(), exact.Vectors[r], n)) return false;
  }
  return true;
}

}  // namespace

ExactCheck CheckExactly(const Matrix& entered, std::int16_t n, std::int16_t& freeCount, Vector& x,
                        Matrix& basis) {
  const int size = std::clamp<int>(n, 1, kMaxVariables);
  const ExactSolution exact = SolveExactly(entered, n);
  if (Agrees(exact, size, freeCount, x, basis)) return ExactCheck::Stands;

  // Rounded into copies first: a result beyond the range leaves the six-byte one as it was.
  Vector exactX = x;
  Matrix exactBasis = basis;
  if (exact.FreeCount == 0) {
    for (int j = 1; j <= size; ++j) {
      const ExactVector& v = exact.Vectors[0];
      if (!Nearest(v.Numerators[j], v.Denominator, exactX[j])) return ExactCheck::Overflow;
    }
  } else if (exact.FreeCount > 0) {
    for (int r = 0; r <= exact.FreeCount; ++r) {
      for (int j = 1; j <= size; ++j) {
        const ExactVector& v = exact.Vectors[r];
        if (!Nearest(v.Numerators[j], v.Denominator, exactBasis[r][j])) {
          return ExactCheck::Overflow;
        }
      }
    }
  }
  freeCount = exact.FreeCount;
  x = exactX;
  basis = exactBasis;
  return ExactCheck::Replaced;
}

}  // namespace merko
