#pragma once
// A start from the shell, decided before the screen or the task file is touched: to the screen,
// or to an end in the shell — an option that answers at once, a usage error, the refusal to run
// without a terminal, or a text command — and that end run.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/text_command.h"

namespace merko {

// The status of a usage error and of a start without a terminal, as shell tools have it.
inline constexpr int kUsageErrorStatus = 2;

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

// Pre: `arguments` are the command line without the program name. Reads nothing else and
// changes nothing.
[[nodiscard]] StartDecision DecideStart(std::span<const std::string_view> arguments,
                                        bool inputIsTerminal, bool outputIsTerminal);

// Runs the end the decision names on the real standard streams: writes its texts, or runs its
// text command (which reads text files and may create the task file or append to it). Returns the
// exit status. Pre: !decision.RunProgram.
[[nodiscard]] int RunShellStart(const StartDecision& decision);

}  // namespace merko
