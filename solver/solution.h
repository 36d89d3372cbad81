#pragma once
// The verdict of a solve with its vectors, as BackSubstitute lays them out and the report shows
// them.

#include <cstdint>

#include "numeric/matrix.h"

namespace merko {

struct Solution {
  std::int16_t FreeCount = 0;  // -1 unsolvable, 0 one solution, k free variables
  Vector X{};                  // one solution: components 1..n
  // k free variables: row 0 the particular solution, rows 1..k the direction vectors, columns
  // 1..n.
  Matrix Basis{};
};

}  // namespace merko
