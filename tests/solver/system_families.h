#pragma once
// Families of systems as a person would type them, each value a decimal text, with the exact
// rational value of every entry beside the six-byte one the entry field would store; and how a
// six-byte solve of such a system compares with exact arithmetic.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numeric/matrix.h"
#include "numeric/parse_real.h"
#include "tests/solver/exact_fraction.h"

namespace merko::testing {

enum class Family : std::uint8_t {
  Integers,           // every entry -9 .. 9
  SparseIntegers,     // each coefficient non-zero with chance 0.3
  Decimals,           // one decimal, -9.9 .. 9.9
  DependentDecimals,  // one decimal; one equation the sum of two others
  FirstPivot1e4,      // integers, a[1,1] = 10^-4, regular also with a[1,1] = 0
  FirstPivot1e12,     // the same with a[1,1] = 10^-12
  FirstPivot1e30,     // the same with a[1,1] = 10^-30
  NearSingular1e6,    // integers; the last equation the first with changes of 10^-6
  NearSingular1e8,    // integers; the last equation the first with changes of 10^-8
  // Seven significant digits at either end of the range, 10^30 to 1.7 * 10^38 and 10^-38 to
  // 10^-30, mixed; not among kFamilies, whose answers all lie well within the range.
  RangeEnds,
};

inline constexpr Family kFamilies[] = {
    Family::Integers,          Family::SparseIntegers,  Family::Decimals,
    Family::DependentDecimals, Family::FirstPivot1e4,   Family::FirstPivot1e12,
    Family::FirstPivot1e30,    Family::NearSingular1e6, Family::NearSingular1e8,
};

inline const char* FamilyName(Family f) {
  switch (f) {
    case Family::Integers: return "integers";
    case Family::SparseIntegers: return "sparse integers";
    case Family::Decimals: return "one decimal";
    case Family::DependentDecimals: return "one decimal, dependent";
    case Family::FirstPivot1e4: return "first pivot 1e-4";
    case Family::FirstPivot1e12: return "first pivot 1e-12";
    case Family::FirstPivot1e30: return "first pivot 1e-30";
    case Family::NearSingular1e6: return "near-singular 1e-6";
    case Family::NearSingular1e8: return "near-singular 1e-8";
    case Family::RangeEnds: return "range's ends";
  }
  return "?";
}

inline void PrintTo(Family f, std::ostream* os) { *os << FamilyName(f); }

inline bool IsNearSingular(Family f) {
  return f == Family::NearSingular1e6 || f == Family::NearSingular1e8;
}

// A value Scaled / 10^Places, typed as a plain decimal; a negative Places is typed as an
// exponent (5E30).
struct Decimal {
  long long Scaled = 0;
  int Places = 0;

  [[nodiscard]] std::string Text() const {
    std::string digits = std::to_string(Scaled < 0 ? -Scaled : Scaled);
    if (Places < 0) digits += "E" + std::to_string(-Places);
    if (Places > 0) {
      if (static_cast<int>(digits.size()) <= Places) {
        digits.insert(0, static_cast<std::size_t>(Places + 1) - digits.size(), '0');
      }
      // Put together rather than inserted: g++ 12 at -O3 takes an insert here for an overlapping
      // copy (-Wrestrict).
      const std::size_t point = digits.size() - static_cast<std::size_t>(Places);
      digits = digits.substr(0, point) + '.' + digits.substr(point);
    }
    return (Scaled < 0 ? "-" : "") + digits;
  }
  [[nodiscard]] Fraction Exact() const { return Fraction::Decimal(Text()); }
};

// Rows 1..n of an augmented system, each n coefficients and the right-hand side.
using DecimalSystem = std::vector<std::vector<Decimal>>;

inline DecimalSystem MakeSystem(Family family, int n, std::mt19937_64& rng) {
  auto uniform = [&](long long low, long long high) {
    return std::uniform_int_distribution<long long>(low, high)(rng);
  };
  DecimalSystem a(static_cast<std::size_t>(n),
                  std::vector<Decimal>(static_cast<std::size_t>(n + 1)));
  const bool decimals = family == Family::Decimals || family == Family::DependentDecimals;
  for (auto& row : a) {
    for (int j = 0; j <= n; ++j) {
      row[j] = decimals ? Decimal{uniform(-99, 99), 1} : Decimal{uniform(-9, 9), 0};
      if (family == Family::SparseIntegers && j < n && uniform(0, 9) >= 3) row[j] = {};
    }
  }
  switch (family) {
    case Family::DependentDecimals: {
      // The sum of two one-decimal equations has one decimal too; it stands anywhere.
      const auto i = static_cast<std::size_t>(uniform(0, n - 3));
      const auto k = static_cast<std::size_t>(uniform(static_cast<long long>(i) + 1, n - 2));
      for (int j = 0; j <= n; ++j) a[n - 1][j].Scaled = a[i][j].Scaled + a[k][j].Scaled;
      std::swap(a[n - 1], a[static_cast<std::size_t>(uniform(0, n - 1))]);
      break;
    }
    case Family::FirstPivot1e4:
    case Family::FirstPivot1e12:
    case Family::FirstPivot1e30: {
      // Well-conditioned: regular even with a 0 in place of the tiny pivot, which is then no
      // more than a small change of the system.
      a[0][0] = {};
      std::vector<FractionRow> exact;
      for (const auto& row : a) {
        FractionRow r;
        for (const Decimal& d : row) r.push_back(Fraction(d.Scaled));
        exact.push_back(r);
      }
      if (SolveExactly(exact, n).Verdict != 0) return MakeSystem(family, n, rng);
      a[0][0] = {1, family == Family::FirstPivot1e4    ? 4
                    : family == Family::FirstPivot1e12 ? 12
                                                       : 30};
      break;
    }
    case Family::NearSingular1e6:
    case Family::NearSingular1e8: {
      const int places = family == Family::NearSingular1e6 ? 6 : 8;
      long long power = 1;
      for (int p = 0; p < places; ++p) power *= 10;
      for (int j = 0; j <= n; ++j) {
        a[n - 1][j] = {a[0][j].Scaled * power + uniform(-1, 1), places};
      }
      a[n - 1][0].Scaled = a[0][0].Scaled * power + (uniform(0, 1) == 0 ? -1 : 1);
      break;
    }
    case Family::RangeEnds: {
      for (auto& row : a) {
        for (Decimal& d : row) {
          long long digits = uniform(1000000, 9999999);
          int places = 0;
          if (uniform(0, 1) == 0) {
            places = -static_cast<int>(uniform(24, 32));  // 10^30 to 1.7 * 10^38
            if (places == -32) digits = uniform(1000000, 1700000);
          } else {
            places = static_cast<int>(uniform(37, 44));  // 10^-38 to 10^-30
          }
          d = {uniform(0, 1) == 0 ? digits : -digits, places};
        }
      }
      break;
    }
    default: break;
  }
  return a;
}

// What the entry field stores for each typed value.
inline Matrix Entered(const DecimalSystem& a) {
  Matrix m{};
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < a[i].size(); ++j) {
      m[i + 1][j + 1] = ToReal6(ParseReal(a[i][j].Text()).Value);
    }
  }
  return m;
}

inline std::vector<FractionRow> ExactRows(const DecimalSystem& a) {
  std::vector<FractionRow> rows;
  for (const auto& row : a) {
    FractionRow r;
    for (const Decimal& d : row) r.push_back(d.Exact());
    rows.push_back(r);
  }
  return rows;
}

// Whether six bytes hold every value of the exact solution set: each magnitude below 2^127 once
// rounded to 40 significant bits, that is below 2^127 - 2^86 (magnitudes below 2^-128 are held
// as 0). An unsolvable system has no values.
inline bool WithinSixBytes(const ExactSolution& exact) {
  mpz_class limit;
  mpz_ui_pow_ui(limit.get_mpz_t(), 2, 127);
  mpz_class half;
  mpz_ui_pow_ui(half.get_mpz_t(), 2, 86);
  const Fraction bound{mpq_class(limit - half)};
  auto within = [&](const FractionRow& v) {
    return std::all_of(v.begin(), v.end(), [&](const Fraction& f) { return f.Abs() < bound; });
  };
  if (exact.Verdict < 0) return true;
  return within(exact.Particular) && std::all_of(exact.Directions.begin(), exact.Directions.end(),
                                                 [&](const FractionRow& d) { return within(d); });
}

// A six-byte solve against exact arithmetic.
struct Accuracy {
  bool WrongVerdict = false;
  bool Off = false;  // a vector of the answer off by more than 10^-6 of the exact one's size
};

// The largest |v[j] - exact[j]| against `tolerance` times the largest |exact[j]|, over
// components 1..n.
inline bool OffBy(const Real6* v, const FractionRow& exact, const Fraction& tolerance) {
  Fraction size;
  Fraction error;
  for (std::size_t j = 0; j < exact.size(); ++j) {
    size = std::max(size, exact[j].Abs());
    error = std::max(error, (Fraction::Binary(v[j + 1].Value()) - exact[j]).Abs());
  }
  return size * tolerance < error;
}

// k, x and basis as the solver left them, against the exact solution set; off means beyond
// `tolerance` of the exact vector's largest component.
inline Accuracy Judge(int k, const Vector& x, const Matrix& basis, const ExactSolution& exact,
                      const Fraction& tolerance = Fraction::Decimal("1E-6")) {
  Accuracy a;
  if (k != exact.Verdict) {
    a.WrongVerdict = true;
    return a;
  }
  if (k == 0) {
    a.Off = OffBy(x.data(), exact.Particular, tolerance);
  } else if (k > 0) {
    a.Off = OffBy(basis[0].data(), exact.Particular, tolerance);
    for (int c = 1; c <= k; ++c)
      a.Off = a.Off || OffBy(basis[c].data(), exact.Directions[c - 1], tolerance);
  }
  return a;
}

}  // namespace merko::testing
