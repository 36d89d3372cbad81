#include "console/io_error.h"

#include <cstdio>
#include <cstdlib>

namespace merko {
namespace {

// The one global of the program: the operating system keeps one such code per process, and
// every layer that does I/O reads and writes it.
int pendingCode = 0;
IoStopHook stopHook = nullptr;

}  // namespace

int PendingIoError() { return pendingCode; }

void SetIoError(int code) { pendingCode = code; }

int TakeIoResult() {
  int code = pendingCode;
  pendingCode = 0;
  return code;
}

void CheckIo(IoPlace place) {
  if (pendingCode != 0) IoErrorStop(pendingCode, place);
}

void IoErrorStop(int code, IoPlace place) {
  if (stopHook != nullptr) stopHook();
  std::printf("Runtime error %03d at %04X:%04X.\n", code, place.Segment, place.Offset);
  std::fflush(stdout);
  std::_Exit(code);
}

void SetIoStopHook(IoStopHook hook) { stopHook = hook; }

}  // namespace merko
