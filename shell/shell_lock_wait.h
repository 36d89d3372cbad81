#pragma once
// How a text command waits for a task file that another program holds locked: one line on
// standard error says so, the lock is tried again every 100 ms, and after the limit the command
// gives up with a second line, having changed nothing. A script's command so ends within a known
// time, and leaves a trace of why.

#include <cstdint>
#include <cstdio>
#include <string>

#include "store/record_file.h"

namespace merko {

inline constexpr int kDefaultWaitSeconds = 10;
inline constexpr int kMaxWaitSeconds = 3600;
inline constexpr int kShellRetryMs = 100;

// The clock the wait goes by; tests put a virtual one in its place, so that they never sleep.
class WaitClock {
 public:
  virtual ~WaitClock() = default;
  [[nodiscard]] virtual std::int64_t Milliseconds() = 0;
  virtual void Sleep(int milliseconds) = 0;
};

// The monotonic clock of the system, and a real sleep.
[[nodiscard]] WaitClock& SystemWaitClock();

class ShellLockWait final : public LockWait {
 public:
  // `shownName` is the task file as the messages name it. A limit of 0 tries the lock once.
  ShellLockWait(std::FILE* err, std::string shownName, int limitSeconds,
                WaitClock& clock = SystemWaitClock());

  // The first call says that the file is busy; each waits until the next try is due, and the
  // one at the limit says that nothing was changed and gives up.
  [[nodiscard]] bool TryAgain() override;
  void Granted() override {}

 private:
  std::FILE* err_;
  std::string shownName_;
  std::int64_t limitMs_;
  WaitClock& clock_;
  bool waiting_ = false;
  std::int64_t since_ = 0;
  std::int64_t nextTry_ = 0;
};

}  // namespace merko
