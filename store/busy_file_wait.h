#pragma once
// How a command waits for a task file that another program holds locked (another instance in
// the middle of its save, or any program that locks the file): the status line says so, the lock
// is tried again every 100 ms, and keys are read meanwhile. ESC gives up at once, and after 10 s
// the command gives up by itself; either way the status line then says that nothing was changed,
// and the command returns to the menu with the file as it was.

#include <cstdint>

#include "console/console.h"
#include "console/layout.h"
#include "store/record_file.h"

namespace merko {

inline constexpr int kBusyRetryMs = 100;
inline constexpr int kBusyLimitMs = 10000;

class BusyFileWait final : public LockWait {
 public:
  explicit BusyFileWait(Console& console) : console_(console) {}

  // The first call shows the busy line; each waits until the next try is due.
  [[nodiscard]] bool TryAgain() override;
  // Takes the busy line away again.
  void Granted() override;

 private:
  // The command goes on where it was: its window, cursor and colours.
  struct Place {
    Window Area{};
    int Column = 1;
    int Row = 1;
    std::uint8_t Attribute = 0;
  };
  [[nodiscard]] Place Here() const;
  void Return(const Place& place);

  Console& console_;
  bool shown_ = false;
  std::int64_t since_ = 0;
  std::int64_t nextTry_ = 0;
};

}  // namespace merko
