#include "app/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace merko {
namespace {

constexpr std::string_view kUsage =
    "merko 2.0 - löst lineare Gleichungssysteme mit 2 bis 9 Variablen\n"
    "            solves systems of linear equations with 2 to 9 variables\n"
    "\n"
    "Aufruf / usage:  merko [-h | --help | -V | --version]\n"
    "  -h, --help     diese Hilfe / this help\n"
    "  -V, --version  die Version / the version\n"
    "\n"
    "Ohne Argument braucht merko ein Terminal von 80x25 Zeichen.\n"
    "Without an argument merko needs a terminal of 80x25 characters.\n"
    "\n"
    "Tasten / keys:\n"
    "  F1  H  Hilfe / help                 F6  K  korrigieren / correct a value\n"
    "  F2  S  speichern / save             F7  Z  zeigen / show the system\n"
    "  F3  L  laden / load                 F8  R  rechnen / solve\n"
    "  F4  M  entfernen / delete           F9  D  Drucker an/aus / printer on/off\n"
    "  F5  N  neues System / new system    ESC E  Ende / end\n"
    "\n"
    "Daten / data:  MERKO.DAT im aktuellen Verzeichnis / in the current directory\n"
    "Handbuch / manual:  man merko\n";

constexpr std::string_view kVersion = "merko 2.0\n";

constexpr std::string_view kUnknownArgument = "merko: unbekanntes Argument / unknown argument: ";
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
    // A plain char may be negative, which would spoil the index into kHex, so the byte is taken as
    // unsigned. The UTF-8 bytes C3 A4 come out as \xC3\xA4.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
      text += c;
    } else if (c == '\\' || c == '"') {
      // The backslash is escaped as well, so that a typed \x1B, shown as \\x1B, differs from a
      // real escape byte, shown as \x1B.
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
  return StartDecision{false, status, std::string(output), std::move(errorOutput)};
}

}  // namespace

std::string_view UsageText() { return kUsage; }

std::string_view VersionText() { return kVersion; }

StartDecision DecideStart(std::span<const std::string_view> arguments, bool inputIsTerminal,
                          bool outputIsTerminal) {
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
  return StartDecision{true, 0, {}, {}};
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  StartDecision decision =
      DecideStart(arguments, isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1);
  if (decision.RunProgram) return std::nullopt;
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
