/*
 * Paces repeated tries for a busy task file: TryAgain tells the caller whether to try once more,
 * after sleeping until the next try is due. The first call starts the time limit, which later
 * calls on the same object share.
 */
#include "shell/shell_lock_wait.h"

#include <time.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "shell/stream_text.h"

namespace merko {
namespace {

constexpr std::string_view kBusy = ": Aufgabendatei belegt, warte ... (busy, waiting)\n";
constexpr std::string_view kNothingChanged =
    ": Aufgabendatei belegt, nichts geändert (busy, nothing changed)\n";

class MonotonicClock final : public WaitClock {
 public:
  std::int64_t Milliseconds() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
  }
  void Sleep(int milliseconds) override {
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    // A signal ends nanosleep early and leaves the rest in `left`, so the loop sleeps on for just
    // that rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

WaitClock& SystemWaitClock() {
  static MonotonicClock clock;
  return clock;
}

ShellLockWait::ShellLockWait(std::FILE* err, std::string shownName, int limitSeconds,
                             WaitClock& clock)
    : err_(err),
      shownName_(std::move(shownName)),
      limitMs_(std::int64_t{limitSeconds} * 1000),
      clock_(clock) {}

bool ShellLockWait::TryAgain() {
  const std::string name = "merko: " + shownName_;
  if (!waiting_) {
    waiting_ = true;
    since_ = clock_.Milliseconds();
    nextTry_ = since_;
    // A single try has nothing to wait for.
    if (limitMs_ > 0) {
      Say(err_, name + std::string(kBusy));
      std::fflush(err_);
    }
  }
  if (limitMs_ > 0) {
    // Counted from the last due time, not from now, so that delays between calls do not add up.
    nextTry_ += kShellRetryMs;
    for (std::int64_t now = clock_.Milliseconds(); now < nextTry_; now = clock_.Milliseconds()) {
      clock_.Sleep(static_cast<int>(nextTry_ - now));
    }
  }
  // With a limit of 0 this holds on the first call, since 0 >= 0, and the wait is refused at once.
  if (clock_.Milliseconds() - since_ >= limitMs_) {
    Say(err_, name + std::string(kNothingChanged));
    return false;
  }
  return true;
}

}  // namespace merko
