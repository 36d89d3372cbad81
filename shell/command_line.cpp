#include "shell/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "numeric/format_real.h"
#include "shell/escaped_text.h"

namespace merko {
namespace {

using Kind = TextCommand::Kind;

// A set of the text commands, one bit each.
constexpr unsigned Of(Kind kind) { return 1U << static_cast<unsigned>(kind); }

// One option of the command line: how it is spelled, what it is, and its part of the usage text.
// An option is an answer (it stands alone and prints a text), a text command (it comes first, and
// the files and its settings follow it), or a setting of the commands it goes with (each at most
// once). A value is a number of 0 to `Most`, digits alone; `{most}` and `{default}` in the texts
// stand for the row's numbers.
struct OptionRow {
  std::string_view Spelling{};
  std::string_view ShortSpelling{};  // empty when there is none
  std::string_view (*Answer)() = nullptr;
  std::optional<Kind> Command{};
  unsigned GoesWith = 0;
  bool TakesValue = false;
  int Most = 0;
  int Default = 0;
  bool LeadingZeros = false;
  // The usage error of a value missing or out of range.
  std::string_view BadValue{};
  // How the setting is kept in the command.
  void (*Keep)(TextCommand& command, int value) = nullptr;
  // A setting it cannot go with, and the usage error that then names the later of the two.
  std::string_view Excludes{};
  std::string_view Excluded{};
  // Its line in the usage text: what is typed, and what it does.
  std::string_view Synopsis{};
  std::string_view Meaning{};
};

std::string_view HelpAnswer();
std::string_view VersionAnswer();

constexpr std::array kOptions = {
    OptionRow{.Spelling = "--help",
              .ShortSpelling = "-h",
              .Answer = HelpAnswer,
              .Synopsis = "-h, --help",
              .Meaning = "diese Hilfe / this help"},
    OptionRow{.Spelling = "--version",
              .ShortSpelling = "-V",
              .Answer = VersionAnswer,
              .Synopsis = "-V, --version",
              .Meaning = "die Version / the version"},
    OptionRow{.Spelling = "--list",
              .Command = Kind::List,
              .Synopsis = "--list [DATEI]",
              .Meaning = "Nummer, Titel, Variable / number, title, variables"},
    OptionRow{.Spelling = "--export",
              .Command = Kind::Export,
              .Synopsis = "--export [DATEI]",
              .Meaning = "die Aufgaben als Text / the tasks as text"},
    OptionRow{.Spelling = "--import",
              .Command = Kind::Import,
              .Synopsis = "--import TEXT...",
              .Meaning = "Texte an MERKO.DAT anfügen / append texts to MERKO.DAT"},
    OptionRow{.Spelling = "--wait",
              .GoesWith = Of(Kind::List) | Of(Kind::Export) | Of(Kind::Import),
              .TakesValue = true,
              .Most = kMaxWaitSeconds,
              .Default = kDefaultWaitSeconds,
              .BadValue = "merko: --wait braucht 0 bis {most} / --wait needs 0 to {most}: ",
              .Keep = [](TextCommand& command, int value) { command.WaitSeconds = value; },
              .Synopsis = "--wait S",
              .Meaning = "belegt: warten 0..{most} s ({default}) / busy file: wait 0..{most} s"},
    OptionRow{.Spelling = "--solve",
              .Command = Kind::Solve,
              .Synopsis = "--solve [TEXT...]",
              .Meaning = "lösen, Bericht wie gedruckt / solve, report as printed"},
    OptionRow{.Spelling = "--decimals",
              .GoesWith = Of(Kind::Solve),
              .TakesValue = true,
              .Most = kMaxDecimals,
              .Default = kDefaultDecimals,
              .LeadingZeros = true,
              .BadValue = "merko: --decimals braucht 0 bis {most} / --decimals needs 0 to {most}: ",
              .Keep = [](TextCommand& command, int value) { command.Decimals = value; },
              .Synopsis = "   [--decimals N]",
              .Meaning = "Nachkommastellen 0..{most} ({default}) / decimals 0..{most} ({default})"},
    // The single-step trace always shows the default decimals.
    OptionRow{.Spelling = "--trace",
              .GoesWith = Of(Kind::Solve),
              .Default = kDefaultDecimals,
              .Keep = [](TextCommand& command, int) { command.Trace = true; },
              .Excludes = "--decimals",
              .Excluded = "merko: --trace zeigt {default} Nachkommastellen / --trace shows "
                          "{default} decimals, not with --decimals: ",
              .Synopsis = "   [--trace]",
              .Meaning = "Einzelschritt-Modus / single-step mode"},
};

// The text with the row's numbers in place of `{most}` and `{default}`.
std::string Filled(std::string_view text, const OptionRow& row) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with("{most}")) {
      out += std::to_string(row.Most);
      i += 6;
    } else if (text.substr(i).starts_with("{default}")) {
      out += std::to_string(row.Default);
      i += 9;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The column the options' meanings start in.
constexpr std::size_t kMeaningColumn = 21;

std::string MakeUsage() {
  std::string usage = "merko " MERKO_VERSION
                      " - löst lineare Gleichungssysteme mit 2 bis 9 Variablen\n"
                      "            solves systems of linear equations with 2 to 9 variables\n"
                      "\n"
                      "Aufruf / usage:  merko [OPTION]\n";
  for (const OptionRow& row : kOptions) {
    std::string line = "  " + std::string(row.Synopsis);
    line.resize(std::max(kMeaningColumn, line.size() + 2), ' ');
    usage += line + Filled(row.Meaning, row) + "\n";
  }
  return usage +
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
}

constexpr std::string_view kVersion = "merko " MERKO_VERSION "\n";

std::string_view HelpAnswer() { return UsageText(); }
std::string_view VersionAnswer() { return kVersion; }

constexpr std::string_view kUnknownArgument = "merko: unbekanntes Argument / unknown argument: ";
constexpr std::string_view kMissingArgument =
    "merko: Textdatei fehlt / a text file is missing after: ";
constexpr std::string_view kNoTerminalInput =
    "merko: Standardeingabe ist kein Terminal (standard input is not a terminal)\n";
constexpr std::string_view kNoTerminalOutput =
    "merko: Standardausgabe ist kein Terminal (standard output is not a terminal)\n";

// The argument as the message shows it: whatever was typed, no byte of it reaches the terminal
// as a control code. Unlike EscapedText, which shows a file name's umlauts as they stand, every
// byte outside printable ASCII is written as \xNN, and the argument stands in quotes with its
// quote escaped: a mistyped option is named byte for byte, so that a look-alike character or a
// stray byte shows for what it is.
std::string Quoted(std::string_view argument) {
  std::string text = "\"";
  for (char c : argument) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
      text += c;
    } else if (c == '\\' || c == '"') {
      text += '\\';
      text += c;
    } else {
      AppendEscapedByte(text, byte);
    }
  }
  return text += '"';
}

StartDecision EndWith(int status, std::string_view output, std::string errorOutput) {
  return StartDecision{false, status, std::string(output), std::move(errorOutput), std::nullopt};
}

StartDecision UsageError(std::string_view message, std::string_view argument) {
  return EndWith(kUsageErrorStatus, {},
                 std::string(message) + Quoted(argument) + "\n\n" + std::string(UsageText()));
}

const OptionRow* Find(std::string_view argument) {
  const auto* row = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionRow& r) {
    return argument == r.Spelling || (!r.ShortSpelling.empty() && argument == r.ShortSpelling);
  });
  return row != kOptions.end() ? row : nullptr;
}

// The value of a setting: a number of 0 to the row's most, digits alone, with no more digits than
// that number has, and without a leading 0 (but 0 itself) unless the row allows one.
std::optional<int> ValueOf(std::string_view text, const OptionRow& row) {
  const std::size_t digits = std::to_string(row.Most).size();
  if (text.empty() || text.size() > digits ||
      (!row.LeadingZeros && text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n <= row.Most ? std::optional<int>(n) : std::nullopt;
}

bool Exclude(const OptionRow& one, const OptionRow& other) {
  return one.Excludes == other.Spelling || other.Excludes == one.Spelling;
}

// The usage error of two settings that exclude each other, from the row that names it.
std::string ExclusionOf(const OptionRow& one, const OptionRow& other) {
  return one.Excludes == other.Spelling ? Filled(one.Excluded, one) : Filled(other.Excluded, other);
}

// Pre: `command` is the row of arguments.front(). The files follow it, and the settings that go
// with it in any order; a name that starts with "-" (other than "-", standard input, where a text
// is read) is taken for a mistyped option.
StartDecision DecideTextCommand(const OptionRow& commandRow,
                                std::span<const std::string_view> arguments) {
  TextCommand command;
  command.What = *commandRow.Command;
  const bool readsTexts = command.What == Kind::Solve || command.What == Kind::Import;
  std::vector<const OptionRow*> taken;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    const OptionRow* setting = Find(argument);
    if (setting != nullptr && (setting->GoesWith & Of(command.What)) != 0 &&
        std::find(taken.begin(), taken.end(), setting) == taken.end()) {
      int value = 0;
      if (setting->TakesValue) {
        const std::string bad = Filled(setting->BadValue, *setting);
        if (i + 1 == arguments.size()) return UsageError(bad, "");
        const std::optional<int> read = ValueOf(arguments[++i], *setting);
        if (!read) return UsageError(bad, arguments[i]);
        value = *read;
      }
      setting->Keep(command, value);
      for (const OptionRow* other : taken) {
        if (Exclude(*setting, *other)) return UsageError(ExclusionOf(*setting, *other), argument);
      }
      taken.push_back(setting);
      continue;
    }
    const bool option = argument.starts_with('-') && !(readsTexts && argument == "-");
    if (option || (!readsTexts && !command.Files.empty())) {
      return UsageError(kUnknownArgument, argument);
    }
    command.Files.emplace_back(argument);
  }
  if (command.What == Kind::Import && command.Files.empty()) {
    return UsageError(kMissingArgument, arguments.front());
  }
  StartDecision decision;
  decision.Command = std::move(command);
  return decision;
}

}  // namespace

std::string_view UsageText() {
  static const std::string usage = MakeUsage();
  return usage;
}

std::string_view VersionText() { return kVersion; }

StartDecision DecideStart(std::span<const std::string_view> arguments, bool inputIsTerminal,
                          bool outputIsTerminal) {
  if (!arguments.empty()) {
    const OptionRow* row = Find(arguments.front());
    if (row != nullptr && row->Command) return DecideTextCommand(*row, arguments);
  }
  // "--" ends the options. The program takes no other arguments: one after it is named as wrong.
  if (const auto end = std::find(arguments.begin(), arguments.end(), "--");
      end != arguments.end()) {
    if (end + 1 != arguments.end()) return UsageError(kUnknownArgument, end[1]);
    arguments = arguments.first(static_cast<std::size_t>(end - arguments.begin()));
  }
  if (!arguments.empty()) {
    const OptionRow* row = Find(arguments.front());
    const bool answers = row != nullptr && row->Answer != nullptr;
    if (answers && arguments.size() == 1) return EndWith(0, row->Answer(), {});
    // One option at most: the first argument that cannot stand where it stands is named.
    return UsageError(kUnknownArgument, answers ? arguments[1] : arguments.front());
  }
  // The screen needs a terminal on both sides; without one it would write escape codes into a
  // file or wait for keys that never come.
  if (!inputIsTerminal) return EndWith(kUsageErrorStatus, {}, std::string(kNoTerminalInput));
  if (!outputIsTerminal) return EndWith(kUsageErrorStatus, {}, std::string(kNoTerminalOutput));
  return StartDecision{true, 0, {}, {}, std::nullopt};
}

int RunShellStart(const StartDecision& decision) {
  if (decision.Command) return RunTextCommand(*decision.Command, {stdin, stdout, stderr});
  std::fwrite(decision.Output.data(), 1, decision.Output.size(), stdout);
  // A text that never arrived (a full disk, a closed pipe) is no success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return SayOutputFailed(stderr);
  std::fwrite(decision.ErrorOutput.data(), 1, decision.ErrorOutput.size(), stderr);
  return decision.ExitStatus;
}

}  // namespace merko
