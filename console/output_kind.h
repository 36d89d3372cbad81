#pragma once
// Where the report channel sends the reports and the single-step trace: the layout of a report
// and the pause after each listed matrix depend on it.

namespace merko {

// The codes are the program state's letters: "B" for the screen, "D" for the printer.
enum class OutputKind : char { Screen = 'B', Printer = 'D' };

}  // namespace merko
