#pragma once
// The stored tasks a command picks by number, as --list numbers them from 1: a list such as
// "3", "2,5", "4-7" or "1,3-5", read and held against the task file's count.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace merko {

// The numbers First to Last, both included; First <= Last.
struct TaskRange {
  std::int64_t First = 1;
  std::int64_t Last = 1;
  friend bool operator==(const TaskRange&, const TaskRange&) = default;
};

// The most digits a number of the list may have: far past the most tasks a file holds, and far
// short of what would overflow.
inline constexpr std::size_t kTaskNumberDigits = 9;

// The list as typed: ranges and numbers separated by ",", each number digits alone from 1 on,
// without a leading 0, and no range that runs downward. Nothing when the text is no such list
// (empty, a 0, blanks, an empty item, anything else).
[[nodiscard]] std::optional<std::vector<TaskRange>> ReadTaskNumbers(std::string_view text);

// The first number of the list, in its order, past the last of `count` tasks; nothing when every
// number names a task.
[[nodiscard]] std::optional<std::int64_t> FirstPastEnd(const std::vector<TaskRange>& list,
                                                       std::int64_t count);

// Calls `task` with each number of the list in its order, or with 1 to `count` when the list is
// empty, until it returns false. Pre: !FirstPastEnd(list, count).
void ForEachTask(const std::vector<TaskRange>& list, std::int64_t count,
                 const std::function<bool(std::int64_t number)>& task);

}  // namespace merko
