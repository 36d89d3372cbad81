#pragma once
// What a start from the shell does before the screen or the task file is touched: the options
// that answer and end at once, a usage error, and the refusal to run without a terminal.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/text_command.h"

namespace merko {

// The status of a usage error and of a start without a terminal, as shell tools have it.
inline constexpr int kUsageErrorStatus = 2;
// The text of an option could not be written to standard output.
inline constexpr int kOutputFailedStatus = 1;

// How the start goes on: to the screen, or to an end at once with these texts and this status.
struct StartDecision {
  bool RunProgram = false;
  int ExitStatus = 0;
  std::string Output;       // for standard output
  std::string ErrorOutput;  // for standard error
  // An option that works on tasks as text, to be run in place of the texts.
  std::optional<TextCommand> Command;
};

// The usage text of --help, German and English, every line at most 80 columns.
[[nodiscard]] std::string_view UsageText();
// The line of --version.
[[nodiscard]] std::string_view VersionText();

// Pre: `arguments` are the command line without the program name.
[[nodiscard]] StartDecision DecideStart(std::span<const std::string_view> arguments,
                                        bool inputIsTerminal, bool outputIsTerminal);

// Decides on the real command line and standard streams and writes the texts. Returns the exit
// status when the program is to end at once, nothing when it is to take the screen.
[[nodiscard]] std::optional<int> AnswerCommandLine(int argc, const char* const* argv);

}  // namespace merko
