#include "shell/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "numeric/format_real.h"

namespace merko {
namespace {

constexpr std::string_view kUsage =
    "merko " MERKO_VERSION
    " - löst lineare Gleichungssysteme mit 2 bis 9 Variablen\n"
    "            solves systems of linear equations with 2 to 9 variables\n"
    "\n"
    "Aufruf / usage:  merko [OPTION]\n"
    "  -h, --help         diese Hilfe / this help\n"
    "  -V, --version      die Version / the version\n"
    "  --list [DATEI]     Nummer, Titel, Variable / number, title, variables\n"
    "  --export [DATEI]   die Aufgaben als Text / the tasks as text\n"
    "  --import TEXT...   Texte an MERKO.DAT anfügen / append texts to MERKO.DAT\n"
    "  --wait S           belegt: warten 0..3600 s (10) / busy file: wait 0..3600 s\n"
    "  --solve [TEXT...]  lösen, Bericht wie gedruckt / solve, report as printed\n"
    "     [--decimals N]  Nachkommastellen 0..18 (6) / decimals 0..18 (6)\n"
    "     [--trace]       Einzelschritt-Modus / single-step mode\n"
    "\n"
    "Ohne Option: ein Terminal von 80x25 Zeichen / without one: a terminal of 80x25\n"
    "Tasten / keys:\n"
    "  F1  H  Hilfe / help                 F6  K  korrigieren / correct a value\n"
    "  F2  S  speichern / save             F7  Z  zeigen / show the system\n"
    "  F3  L  laden / load                 F8  R  rechnen / solve\n"
    "  F4  M  entfernen / delete           F9  D  Drucker an/aus / printer on/off\n"
    "  F5  N  neues System / new system    ESC E  Ende / end\n"
    "\n"
    "Daten / data:  MERKO.DAT im aktuellen Verzeichnis / in the current directory\n"
    "Handbuch / manual:  man merko\n";

constexpr std::string_view kVersion = "merko " MERKO_VERSION "\n";

constexpr std::string_view kUnknownArgument = "merko: unbekanntes Argument / unknown argument: ";
constexpr std::string_view kMissingArgument =
    "merko: Textdatei fehlt / a text file is missing after: ";
constexpr std::string_view kBadDecimals =
    "merko: --decimals braucht 0 bis 18 / --decimals needs 0 to 18: ";
constexpr std::string_view kTraceDecimals =
    "merko: --trace zeigt 6 Nachkommastellen / --trace shows 6 decimals, not with --decimals: ";
constexpr std::string_view kBadWait = "merko: --wait braucht 0 bis 3600 / --wait needs 0 to 3600: ";
constexpr std::string_view kNoTerminalInput =
    "merko: Standardeingabe ist kein Terminal (standard input is not a terminal)\n";
constexpr std::string_view kNoTerminalOutput =
    "merko: Standardausgabe ist kein Terminal (standard output is not a terminal)\n";
constexpr std::string_view kOutputFailed =
    "merko: Ausgabe nicht möglich (cannot write standard output)\n";

// The argument as the message shows it: whatever was typed, no byte of it reaches the terminal
// as a control code; everything outside printable ASCII is written as \xNN.
std::string Quoted(std::string_view argument) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "\"";
  for (char c : argument) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
      text += c;
    } else if (c == '\\' || c == '"') {
      text += '\\';
      text += c;
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0x0F];
    }
  }
  return text += '"';
}

StartDecision EndWith(int status, std::string_view output, std::string errorOutput) {
  return StartDecision{false, status, std::string(output), std::move(errorOutput), std::nullopt};
}

StartDecision UsageError(std::string_view message, std::string_view argument) {
  return EndWith(kUsageErrorStatus, {},
                 std::string(message) + Quoted(argument) + "\n\n" + std::string(kUsage));
}

std::optional<TextCommand::Kind> TextOption(std::string_view option) {
  if (option == "--list") return TextCommand::Kind::List;
  if (option == "--export") return TextCommand::Kind::Export;
  if (option == "--import") return TextCommand::Kind::Import;
  if (option == "--solve") return TextCommand::Kind::Solve;
  return std::nullopt;
}

// A number of 0 to `most`, digits alone, without a leading 0 (but 0 itself).
std::optional<int> Bounded(std::string_view text, int most) {
  const std::size_t digits = std::to_string(most).size();
  if (text.empty() || text.size() > digits || (text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n <= most ? std::optional<int>(n) : std::nullopt;
}

// The answer to the question for decimals: 0 to 18, digits alone.
std::optional<int> Decimals(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxDecimals ? std::optional<int>(n) : std::nullopt;
}

// Pre: arguments.front() is a text option. The files follow it, and its own options in any order
// (--decimals and --trace for --solve, --wait for the others); a name that starts with "-" (other
// than "-", standard input, where a text is read) is taken for a mistyped option.
StartDecision DecideTextCommand(std::span<const std::string_view> arguments) {
  TextCommand command;
  command.What = *TextOption(arguments.front());
  const bool solving = command.What == TextCommand::Kind::Solve;
  const bool readsTexts = solving || command.What == TextCommand::Kind::Import;
  std::optional<std::string_view> decimals;
  std::optional<std::string_view> trace;
  bool waitGiven = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!solving && argument == "--wait" && !waitGiven) {
      waitGiven = true;
      if (i + 1 == arguments.size()) return UsageError(kBadWait, "");
      const std::optional<int> seconds = Bounded(arguments[++i], kMaxWaitSeconds);
      if (!seconds) return UsageError(kBadWait, arguments[i]);
      command.WaitSeconds = *seconds;
      continue;
    }
    if (solving && argument == "--decimals" && !decimals) {
      if (i + 1 == arguments.size()) return UsageError(kBadDecimals, "");
      decimals = arguments[++i];
      if (!Decimals(*decimals)) return UsageError(kBadDecimals, *decimals);
      command.Decimals = *Decimals(*decimals);
      if (trace) return UsageError(kTraceDecimals, argument);
      continue;
    }
    if (solving && argument == "--trace" && !trace) {
      trace = argument;
      command.Trace = true;
      if (decimals) return UsageError(kTraceDecimals, argument);
      continue;
    }
    const bool option = argument.starts_with('-') && !(readsTexts && argument == "-");
    if (option || (!readsTexts && !command.Files.empty())) {
      return UsageError(kUnknownArgument, argument);
    }
    command.Files.emplace_back(argument);
  }
  if (command.What == TextCommand::Kind::Import && command.Files.empty()) {
    return UsageError(kMissingArgument, arguments.front());
  }
  StartDecision decision;
  decision.Command = std::move(command);
  return decision;
}

}  // namespace

std::string_view UsageText() { return kUsage; }

std::string_view VersionText() { return kVersion; }

StartDecision DecideStart(std::span<const std::string_view> arguments, bool inputIsTerminal,
                          bool outputIsTerminal) {
  if (!arguments.empty() && TextOption(arguments.front())) return DecideTextCommand(arguments);
  // "--" ends the options. The program takes no other arguments: one after it is named as wrong.
  if (const auto end = std::find(arguments.begin(), arguments.end(), "--");
      end != arguments.end()) {
    if (end + 1 != arguments.end()) {
      return EndWith(kUsageErrorStatus, {},
                     std::string(kUnknownArgument) + Quoted(end[1]) + "\n\n" + std::string(kUsage));
    }
    arguments = arguments.first(static_cast<std::size_t>(end - arguments.begin()));
  }
  if (!arguments.empty()) {
    std::string_view option = arguments.front();
    bool help = option == "-h" || option == "--help";
    bool version = option == "-V" || option == "--version";
    if ((help || version) && arguments.size() == 1) {
      return EndWith(0, help ? kUsage : kVersion, {});
    }
    // One option at most: the first argument that cannot stand where it stands is named.
    std::string_view wrong = help || version ? arguments[1] : option;
    return EndWith(kUsageErrorStatus, {},
                   std::string(kUnknownArgument) + Quoted(wrong) + "\n\n" + std::string(kUsage));
  }
  // The screen needs a terminal on both sides; without one it would write escape codes into a
  // file or wait for keys that never come.
  if (!inputIsTerminal) return EndWith(kUsageErrorStatus, {}, std::string(kNoTerminalInput));
  if (!outputIsTerminal) return EndWith(kUsageErrorStatus, {}, std::string(kNoTerminalOutput));
  return StartDecision{true, 0, {}, {}, std::nullopt};
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  StartDecision decision =
      DecideStart(arguments, isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1);
  if (decision.RunProgram) return std::nullopt;
  if (decision.Command) return RunTextCommand(*decision.Command, {stdin, stdout, stderr});
  std::fwrite(decision.Output.data(), 1, decision.Output.size(), stdout);
  // A text that never arrived (a full disk, a closed pipe) is no success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fwrite(kOutputFailed.data(), 1, kOutputFailed.size(), stderr);
    return kOutputFailedStatus;
  }
  std::fwrite(decision.ErrorOutput.data(), 1, decision.ErrorOutput.size(), stderr);
  return decision.ExitStatus;
}

}  // namespace merko
