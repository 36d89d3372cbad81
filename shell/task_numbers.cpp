/*
 * Turns a typed list into ranges, finds the first number past the count and walks the tasks
 * picked. Ranges are neither sorted nor merged, so "2,1-2" visits 2, 1, 2.
 */
#include "shell/task_numbers.h"

namespace merko {
namespace {

std::optional<std::int64_t> NumberOf(std::string_view text) {
  if (text.empty() || text.size() > kTaskNumberDigits || text.front() == '0') return std::nullopt;
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::optional<std::vector<TaskRange>> ReadTaskNumbers(std::string_view text) {
  std::vector<TaskRange> list;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::size_t dash = item.find('-');
    const std::optional<std::int64_t> first = NumberOf(item.substr(0, dash));
    // Without a dash the item is a range of one: "3" gives 3 to 3. "4-" fails on its empty end,
    // and "4-7-9" because "7-9" is not all digits.
    const std::optional<std::int64_t> last =
        dash == std::string_view::npos ? first : NumberOf(item.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    list.push_back({*first, *last});
    if (comma == std::string_view::npos) return list;
    // After a trailing comma the text is empty, and the next round refuses it as an empty item.
    text.remove_prefix(comma + 1);
  }
}

std::optional<std::int64_t> FirstPastEnd(const std::vector<TaskRange>& list, std::int64_t count) {
  for (const TaskRange& range : list) {
    if (range.First > count) return range.First;
    // The range starts within the file but runs past it: "4-7" with 5 tasks gives 6.
    if (range.Last > count) return count + 1;
  }
  return std::nullopt;
}

void ForEachTask(const std::vector<TaskRange>& list, std::int64_t count,
                 const std::function<bool(std::int64_t number)>& task) {
  if (list.empty()) {
    for (std::int64_t k = 1; k <= count; ++k) {
      if (!task(k)) return;
    }
    return;
  }
  for (const TaskRange& range : list) {
    for (std::int64_t k = range.First; k <= range.Last; ++k) {
      if (!task(k)) return;
    }
  }
}

}  // namespace merko
