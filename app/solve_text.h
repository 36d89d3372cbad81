#pragma once
// --solve: the systems of text files solved as F8 solves them with the printer on, each report on
// standard output as the printer would get it.

#include <string>
#include <vector>

#include "app/text_command.h"

namespace merko {

// Solves every system of the texts ("-" is standard input) in order and writes each report in
// UTF-8, its line ends "\n". `decimals` answers F8's question for a single solution; `trace` is
// the single-step mode, whose listings follow one another without pauses (and show 6 decimals).
// A text with any error solves nothing. A system whose result leaves the six-byte range gets no
// report, as no sheet is printed for it, and a line on the error stream. The exit status.
[[nodiscard]] int SolveTexts(const std::vector<std::string>& texts, int decimals, bool trace,
                             TextStreams streams);

}  // namespace merko
