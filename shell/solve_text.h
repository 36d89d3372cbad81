#pragma once
// --solve: the systems of text files solved as F8 solves them with the printer on, each report on
// standard output as the printer would get it.

#include <string>
#include <vector>

#include "shell/task_numbers.h"
#include "shell/text_command.h"
#include "store/task_file.h"

namespace merko {

// Solves every system of the texts ("-" is standard input) in order, each as soon as its last
// equation is read, and writes each report in UTF-8, its line ends "\n", at once. `decimals`
// answers F8's question for a single solution; `trace` is the single-step mode, whose listings
// follow one another without pauses (and show 6 decimals). A system with an error is reported on
// the error stream and not solved; the others are. A system whose exact result leaves the six-byte
// range gets no report, as no sheet is printed for it, and a line on the error stream. The exit
// status: 1 when any system had an error or left the range, or a text could not be read.
// What --solve writes of each system besides its report, or in its place.
struct SolveForm {
  // One JSON line a system in place of the report and its line "Aufgabe: TITLE"
  // (SolveJsonLine); a system beyond the range is a line too.
  bool Json = false;
  // The exact result after each report, a value a line (ExactLines).
  bool Exact = false;
};

// Each report of a system with a title follows a line "Aufgabe: TITLE", so that the reports of
// many systems can be told apart.
[[nodiscard]] int SolveTexts(const std::vector<std::string>& texts, int decimals, bool trace,
                             TextStreams streams, SolveForm form = {});

// The same for the stored tasks `picked` of the task file as read (`shownFile` its name as the
// messages show it), in the order of the list; every number names one of its records. A record
// that is no system is named on the error stream and left out, and so is a system whose result
// leaves the range, as "merko: FILE: Aufgabe N: ..."; the exit status is then 1, as it is when
// the file could not be read whole.
[[nodiscard]] int SolveTasks(const TaskFileRecords& read, const std::vector<TaskRange>& picked,
                             const std::string& shownFile, int decimals, bool trace,
                             TextStreams streams, SolveForm form = {});

}  // namespace merko
