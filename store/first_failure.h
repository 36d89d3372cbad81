#pragma once
// The failure that counts in a file step of several calls: the save's append and the import's
// copy take each call's pending code, and only the first of them is the step's result.

#include "console/io_error.h"

namespace merko {

// The first failure of the steps taken so far, cleared as it is taken; later failures of the
// clean-up never hide it.
struct FirstFailure {
  int Code = 0;
  bool Take() {
    const int code = TakeIoResult();
    if (Code == 0) Code = code;
    return code != 0;
  }
};

}  // namespace merko
