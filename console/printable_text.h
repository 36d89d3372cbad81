#pragma once
// A report's text on its way to the printer.

#include <string>
#include <string_view>

namespace merko {

// The text of a report as the spooler takes it: UTF-8, code page 437's box characters and
// umlauts as their Unicode characters; line ends (13, 10) and the other control codes the
// program writes (the bell, 7) pass as they are.
[[nodiscard]] std::string PrintableText(std::string_view cp437);

}  // namespace merko
