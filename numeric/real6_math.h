#pragma once
// Storing results of extended-precision arithmetic into six-byte reals.
//
// A Real6 has no arithmetic and no conversion from Extended: an expression over six-byte values
// is written over their loads (`a.Value() + f * b.Value()`) and therefore stays in extended
// precision until it is handed to a RoundingStore, the one place that rounds. A plain
// `a = a.Value() + f * b.Value()` does not compile, so no intermediate result is rounded by
// accident.

#include "numeric/real6.h"

namespace merko {

// Rounds the results of one computation (an elimination, a back substitution) into their targets
// and remembers whether any of them could not be held, so the computation can stop and report
// the overflow once.
class RoundingStore {
 public:
  // Rounds value into target. When the value cannot be held (2^127 and above after rounding,
  // not a number, infinite), target keeps its old bytes, the store remembers the overflow and
  // false is returned.
  bool Assign(Real6& target, Extended value) {
    if (StoreReal(value, target)) {
      return true;
    }
    overflowed_ = true;
    return false;
  }

  // True once any Assign has failed.
  [[nodiscard]] bool Overflowed() const { return overflowed_; }

 private:
  bool overflowed_ = false;
};

}  // namespace merko
