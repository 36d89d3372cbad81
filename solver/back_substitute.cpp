/*
 * Solves a row echelon system from its last row upwards, each unknown from those to its right.
 * CountFreeVariables decides the path: SolveUnique fills x, SolveSet fills rows of basis, and an
 * unsolvable system leaves both untouched. Both solvers store through RoundingStore, so partial
 * sums are rounded as they grow, and the first refused value ends the work.
 */
#include "solver/back_substitute.h"

#include <algorithm>
#include <array>

#include "numeric/matrix.h"
#include "numeric/real6_math.h"
#include "solver/classify.h"

namespace merko {
namespace {

bool SolveUnique(const Matrix& a, int n, Vector& x) {
  RoundingStore store;
  // No zero test is needed: without an all-zero row, echelon form puts a non-zero pivot on each
  // diagonal place.
  if (!store.Assign(x[n], a[n][n + 1].Value() / a[n][n].Value())) return false;
  for (int s = n - 1; s >= 1; --s) {
    Real6 sum{};
    for (int j = s + 1; j <= n; ++j) {
      if (!store.Assign(sum, sum.Value() + a[s][j].Value() * x[j].Value())) return false;
    }
    if (!store.Assign(x[s], (a[s][n + 1].Value() - sum.Value()) / a[s][s].Value())) return false;
  }
  return true;
}

bool SolveSet(const Matrix& a, int n, int k, Matrix& basis) {
  // The pivot column of a row is its first non-zero coefficient; 0 for a row without one.
  std::array<int, kMatrixRows> pivotOf{};
  std::array<bool, kMatrixColumns> isPivotColumn{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (!a[i][j].IsZero()) {
        pivotOf[i] = j;
        isPivotColumn[j] = true;
        break;
      }
    }
  }

  const Real6 one = ToReal6(1.0L);
  int c = 0;
  for (int s = n; s >= 1; --s) {
    if (isPivotColumn[s]) continue;
    ++c;
    for (int r = 0; r <= k; ++r) basis[r][s] = Real6{};
    basis[c][s] = one;
  }

  RoundingStore store;
  // Bottom-up, so every column right of the pivot is final. For x1 + 2 x2 = 5 with x2 free, row 1
  // gets 0 - 2 * 1 = -2 and row 0 gets 0 + 5 = 5.
  for (int i = n; i >= 1; --i) {
    const int s = pivotOf[i];
    if (s == 0) continue;
    const Extended pivot = a[i][s].Value();
    for (int r = 0; r <= k; ++r) {
      Real6& target = basis[r][s];
      target = Real6{};
      for (int j = s + 1; j <= n; ++j) {
        if (!store.Assign(target,
                          target.Value() - (a[i][j].Value() * basis[r][j].Value()) / pivot)) {
          return false;
        }
      }
    }
    // The right-hand side enters the particular solution last.
    if (!store.Assign(basis[0][s], basis[0][s].Value() + a[i][n + 1].Value() / pivot)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool BackSubstitute(const Matrix& matrix, std::int16_t n, Vector& x, Matrix& basis) {
  const int size = std::min<int>(n, kMaxVariables);
  const int k = CountFreeVariables(matrix, n);
  // True, since nothing overflowed; the caller must learn of unsolvability from
  // CountFreeVariables.
  if (k < 0) return true;
  if (k == 0) return SolveUnique(matrix, size, x);
  return SolveSet(matrix, size, k, basis);
}

}  // namespace merko
