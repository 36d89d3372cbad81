#pragma once
// Exact rational arithmetic for checking the solver: a small fraction type and the solution set
// of a system by reduced row echelon form, independent of the solver's own procedure.

#include <cstdlib>
#include <ostream>
#include <vector>

namespace merko::testing {

__extension__ using Int128 = __int128;

class Fraction {
 public:
  Fraction(long long value = 0) : num_(value) {}  // NOLINT: integers are fractions
  Fraction(Int128 num, Int128 den) : num_(num), den_(den) { Normalise(); }

  [[nodiscard]] bool IsZero() const { return num_ == 0; }
  [[nodiscard]] bool IsInteger() const { return den_ == 1; }
  [[nodiscard]] long double Value() const {
    return static_cast<long double>(num_) / static_cast<long double>(den_);
  }

  friend Fraction operator+(const Fraction& a, const Fraction& b) {
    return {a.num_ * b.den_ + b.num_ * a.den_, a.den_ * b.den_};
  }
  friend Fraction operator-(const Fraction& a, const Fraction& b) {
    return {a.num_ * b.den_ - b.num_ * a.den_, a.den_ * b.den_};
  }
  friend Fraction operator*(const Fraction& a, const Fraction& b) {
    return {a.num_ * b.num_, a.den_ * b.den_};
  }
  friend Fraction operator/(const Fraction& a, const Fraction& b) {
    return {a.num_ * b.den_, a.den_ * b.num_};
  }
  friend bool operator==(const Fraction& a, const Fraction& b) {
    return a.num_ == b.num_ && a.den_ == b.den_;
  }
  friend std::ostream& operator<<(std::ostream& os, const Fraction& f) {
    return os << static_cast<double>(f.num_) << "/" << static_cast<double>(f.den_);
  }

 private:
  static Int128 Gcd(Int128 a, Int128 b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
      Int128 t = a % b;
      a = b;
      b = t;
    }
    return a;
  }
  void Normalise() {
    if (den_ < 0) {
      num_ = -num_;
      den_ = -den_;
    }
    Int128 g = Gcd(num_, den_);
    if (g > 1) {
      num_ /= g;
      den_ /= g;
    }
    if (num_ == 0) den_ = 1;
  }

  Int128 num_ = 0;
  Int128 den_ = 1;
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
