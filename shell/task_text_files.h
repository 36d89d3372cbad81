#pragma once
// The text files of --import and --solve, read piece by piece as they arrive.

#include <functional>
#include <string>
#include <vector>

#include "shell/text_command.h"
#include "store/task_text.h"

namespace merko {

// Called with the name of the text as the messages show it and a system of it; false stops the
// reading of every text.
using TextSystemRead = std::function<bool(const std::string& shownName, const TextTask& task)>;

// Reads the named text files in order ("-" is standard input) in pieces, and hands over each
// system as soon as its last equation is read, so that no more than a line of a text is held.
// Every file that cannot be read and every error in one is reported on the error stream as it is
// found, one line each ("FILE:LINE: what is wrong"); false when there was any, or when `system`
// stopped the reading.
[[nodiscard]] bool ReadTaskTexts(const std::vector<std::string>& names, TextStreams streams,
                                 const TextSystemRead& system);

}  // namespace merko
