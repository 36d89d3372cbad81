#pragma once
// The text files of --import and --solve, read and checked as one.

#include <string>
#include <vector>

#include "app/text_command.h"
#include "store/task_text.h"

namespace merko {

// Appends the systems of the named text files to `tasks`, in order ("-" is standard input).
// Every file that cannot be read and every error in one is reported on the error stream, one line
// each ("FILE:LINE: what is wrong"); false when there was any.
[[nodiscard]] bool ReadTaskTexts(const std::vector<std::string>& names, TextStreams streams,
                                 std::vector<TextTask>& tasks);

}  // namespace merko
