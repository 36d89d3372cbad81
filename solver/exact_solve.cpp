#include "solver/exact_solve.h"

#include <algorithm>
#include <string>
#include <utility>

#include "numeric/shortest_decimal.h"

namespace merko {
namespace {

using IntegerRow = std::array<mpz_class, kMatrixColumns>;
using IntegerMatrix = std::array<IntegerRow, kMatrixRows>;

mpz_class IntegerPowerOfTen(int exponent) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(exponent));
  return power;
}

// Row i of the system in integers: every entry is Digits * 10^Exponent, and the row is
// multiplied by a power of ten that makes the smallest exponent 0. Scaling an equation leaves
// its solutions as they are.
IntegerRow IntegerEquation(const Matrix& matrix, int i, int n) {
  std::array<DecimalNumber, kMatrixColumns> decimals;
  int smallest = 0;
  bool any = false;
  for (int j = 1; j <= n + 1; ++j) {
    decimals[j] = ShortestDecimal(matrix[i][j]);
    if (decimals[j].Digits.empty()) continue;
    smallest = any ? std::min(smallest, decimals[j].Exponent) : decimals[j].Exponent;
    any = true;
  }
  IntegerRow row;
  for (int j = 1; j <= n + 1; ++j) {
    const DecimalNumber& d = decimals[j];
    if (d.Digits.empty()) continue;
    row[j] = mpz_class(d.Digits, 10) * IntegerPowerOfTen(d.Exponent - smallest);
    if (d.Negative) row[j] = -row[j];
  }
  return row;
}

// Fraction-free elimination (each division by the previous pivot is exact), so the entries grow
// only as determinants of the system do. Rows are exchanged only for a zero pivot: the echelon
// form's pivot columns are the same for any exchange rule. Returns the rank; pivotColumn[r]
// is the column of the pivot of row r.
int Echelon(IntegerMatrix& a, int n, std::array<int, kMatrixRows>& pivotColumn) {
  mpz_class previous = 1;
  int r = 1;
  for (int p = 1; p <= n && r <= n; ++p) {
    int found = 0;
    for (int i = r; i <= n && found == 0; ++i) {
      if (sgn(a[i][p]) != 0) found = i;
    }
    if (found == 0) continue;
    std::swap(a[r], a[found]);
    for (int i = r + 1; i <= n; ++i) {
      for (int j = p + 1; j <= n + 1; ++j) {
        a[i][j] = a[i][j] * a[r][p] - a[i][p] * a[r][j];
        mpz_divexact(a[i][j].get_mpz_t(), a[i][j].get_mpz_t(), previous.get_mpz_t());
      }
      a[i][p] = 0;
    }
    previous = a[r][p];
    pivotColumn[r] = p;
    ++r;
  }
  return r - 1;
}

// The vector of the echelon form with the free variables given in x beforehand (as multiples of
// the denominator), the right-hand side taking part or not. The denominator is the last pivot:
// a determinant of the equations that hold the pivots, so that every component times it is an
// integer, and each division below is exact.
void SubstituteBack(const IntegerMatrix& a, int n, int rank,
                    const std::array<int, kMatrixRows>& pivotColumn, bool withRightSide,
                    ExactVector& x) {
  for (int r = rank; r >= 1; --r) {
    const int s = pivotColumn[r];
    mpz_class sum = withRightSide ? mpz_class(a[r][n + 1] * x.Denominator) : mpz_class(0);
    for (int j = s + 1; j <= n; ++j) {
      if (sgn(x.Numerators[j]) != 0) sum -= a[r][j] * x.Numerators[j];
    }
    mpz_divexact(x.Numerators[s].get_mpz_t(), sum.get_mpz_t(), a[r][s].get_mpz_t());
  }
}

}  // namespace

ExactSolution SolveExactly(const Matrix& matrix, std::int16_t n) {
  const int size = std::clamp<int>(n, 1, kMaxVariables);
  IntegerMatrix a;
  for (int i = 1; i <= size; ++i) a[i] = IntegerEquation(matrix, i, size);
  std::array<int, kMatrixRows> pivotColumn{};
  const int rank = Echelon(a, size, pivotColumn);

  ExactSolution solution;
  for (int i = rank + 1; i <= size; ++i) {
    if (sgn(a[i][size + 1]) != 0) {
      solution.FreeCount = -1;  // the row reads 0 = c
      return solution;
    }
  }
  std::array<bool, kMatrixColumns> isPivotColumn{};
  for (int r = 1; r <= rank; ++r) isPivotColumn[pivotColumn[r]] = true;

  solution.FreeCount = static_cast<std::int16_t>(size - rank);
  const mpz_class denominator =
      rank == 0 ? mpz_class(1) : mpz_class(abs(a[rank][pivotColumn[rank]]));
  for (int r = 0; r <= solution.FreeCount; ++r) solution.Vectors[r].Denominator = denominator;
  SubstituteBack(a, size, rank, pivotColumn, true, solution.Vectors[0]);
  int c = 0;
  for (int s = size; s >= 1; --s) {
    if (isPivotColumn[s]) continue;
    ++c;
    solution.Vectors[c].Numerators[s] = denominator;
    SubstituteBack(a, size, rank, pivotColumn, false, solution.Vectors[c]);
  }
  return solution;
}

}  // namespace merko
