#pragma once
// Exact rational arithmetic for checking the solver: a fraction type of unbounded size and the
// solution set of a system by reduced row echelon form, independent of the solver's own procedure.

#include <gmpxx.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merko::testing {

class Fraction {
 public:
  Fraction(long long value = 0) : q_(static_cast<long>(value)) {}  // NOLINT: integers are fractions
  explicit Fraction(mpq_class q) : q_(std::move(q)) { q_.canonicalize(); }

  // The value of a typed decimal such as "-2.5", "0.1" or "1E-30", exactly: 0.1 is 1/10.
  static Fraction Decimal(std::string_view text) {
    std::string digits;
    long exponent = 0;
    bool point = false;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'E' && text[i] != 'e'; ++i) {
      if (text[i] == '.') {
        point = true;
      } else {
        digits += text[i];
        if (point) --exponent;
      }
    }
    if (i < text.size()) exponent += std::stol(std::string(text.substr(i + 1)));
    mpq_class q(mpz_class(digits, 10));
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(std::labs(exponent)));
    if (exponent >= 0) {
      q *= power;
    } else {
      q /= power;
    }
    return Fraction(q);
  }

  // A binary floating-point value (a loaded six-byte real), exactly.
  static Fraction Binary(long double value) {
    int exponent = 0;
    const long double mantissa = std::frexp(value, &exponent);
    // 64 significant bits at most: the mantissa scaled to an integer is exact.
    const auto integer = static_cast<long long>(std::ldexp(mantissa, 63));
    mpq_class q{mpz_class(static_cast<long>(integer))};
    const long shift = exponent - 63;
    if (shift >= 0) {
      mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(shift));
    } else {
      mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-shift));
    }
    return Fraction(q);
  }

  [[nodiscard]] bool IsZero() const { return sgn(q_) == 0; }
  [[nodiscard]] bool IsInteger() const { return q_.get_den() == 1; }
  [[nodiscard]] long double Value() const { return static_cast<long double>(q_.get_d()); }
  [[nodiscard]] Fraction Abs() const { return Fraction(abs(q_)); }
  [[nodiscard]] const mpq_class& Rational() const { return q_; }

  friend Fraction operator+(const Fraction& a, const Fraction& b) { return Fraction(a.q_ + b.q_); }
  friend Fraction operator-(const Fraction& a, const Fraction& b) { return Fraction(a.q_ - b.q_); }
  friend Fraction operator*(const Fraction& a, const Fraction& b) { return Fraction(a.q_ * b.q_); }
  friend Fraction operator/(const Fraction& a, const Fraction& b) { return Fraction(a.q_ / b.q_); }
  friend bool operator==(const Fraction& a, const Fraction& b) { return a.q_ == b.q_; }
  friend bool operator<(const Fraction& a, const Fraction& b) { return a.q_ < b.q_; }
  friend std::ostream& operator<<(std::ostream& os, const Fraction& f) { return os << f.q_; }

 private:
  mpq_class q_;
};

using FractionRow = std::vector<Fraction>;

// The solution set of an augmented system (n rows of n + 1 values).
struct ExactSolution {
  int Verdict = 0;                      // -1 unsolvable, otherwise the number of free variables
  FractionRow Particular;               // every free variable 0
  std::vector<FractionRow> Directions;  // [c - 1]: the c-th free column counted from the right
};

// Elimination without row exchanges in exact arithmetic: the unit lower triangular L (below the
// diagonal) and the upper triangular U with the transformed right-hand side (columns 0..n).
// Empty when a pivot in place is zero, that is when a leading principal minor is zero.
struct ExactFactors {
  std::vector<FractionRow> Lower;
  std::vector<FractionRow> Upper;
};

inline ExactFactors FactorInPlace(std::vector<FractionRow> a, int n) {
  std::vector<FractionRow> lower(n, FractionRow(n, Fraction(0)));
  for (int p = 0; p < n; ++p) {
    lower[p][p] = 1;
    if (a[p][p].IsZero()) return {};
    for (int s = p + 1; s < n; ++s) {
      const Fraction f = a[s][p] / a[p][p];
      lower[s][p] = f;
      for (int j = p; j <= n; ++j) a[s][j] = a[s][j] - f * a[p][j];
    }
  }
  return {lower, a};
}

inline ExactSolution SolveExactly(std::vector<FractionRow> a, int n) {
  std::vector<int> pivotColumn;
  int row = 0;
  for (int col = 0; col < n && row < n; ++col) {
    int found = -1;
    for (int i = row; i < n; ++i) {
      if (!a[i][col].IsZero()) {
        found = i;
        break;
      }
    }
    if (found < 0) continue;
    std::swap(a[row], a[found]);
    const Fraction pivot = a[row][col];
    for (int j = 0; j <= n; ++j) a[row][j] = a[row][j] / pivot;
    for (int i = 0; i < n; ++i) {
      if (i == row || a[i][col].IsZero()) continue;
      const Fraction f = a[i][col];
      for (int j = 0; j <= n; ++j) a[i][j] = a[i][j] - f * a[row][j];
    }
    pivotColumn.push_back(col);
    ++row;
  }
  ExactSolution s;
  for (int i = row; i < n; ++i) {
    if (!a[i][n].IsZero()) {
      s.Verdict = -1;
      return s;
    }
  }
  std::vector<bool> isPivot(n, false);
  for (int c : pivotColumn) isPivot[c] = true;
  s.Verdict = n - row;
  s.Particular.assign(n, Fraction(0));
  for (int i = 0; i < row; ++i) s.Particular[pivotColumn[i]] = a[i][n];
  for (int f = n - 1; f >= 0; --f) {
    if (isPivot[f]) continue;
    FractionRow d(n, Fraction(0));
    d[f] = 1;
    for (int i = 0; i < row; ++i) d[pivotColumn[i]] = Fraction(0) - a[i][f];
    s.Directions.push_back(d);
  }
  return s;
}

}  // namespace merko::testing
