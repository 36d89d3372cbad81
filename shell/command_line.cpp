#include "shell/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "numeric/format_real.h"
#include "shell/escaped_text.h"
#include "shell/stream_text.h"

namespace merko {
namespace {

using Kind = TextCommand::Kind;

// A set of the text commands, one bit each.
constexpr unsigned Of(Kind kind) { return 1U << static_cast<unsigned>(kind); }

// One option of the command line: how it is spelled, what it is, and its part of the usage text.
// An option is an answer (it stands alone and prints a text), a text command (it comes first, and
// the files and its settings follow it), or a setting of the commands it goes with (each at most
// once). A setting's value follows it as the next argument or after "=" (--wait=5). A number is
// 0 to `Most`, digits alone; `{most}` and `{default}` in the texts stand for the row's numbers.
struct OptionRow {
  std::string_view Spelling{};
  std::string_view ShortSpelling{};  // empty when there is none
  std::string_view (*Answer)() = nullptr;
  std::optional<Kind> Command{};
  unsigned GoesWith = 0;
  // The commands it goes with only together with --task: there it is about the task file, which
  // they read only then.
  unsigned WithTaskOnly = 0;
  bool TakesValue = false;
  int Most = 0;
  int Default = 0;
  bool LeadingZeros = false;
  // The usage error of a value missing or out of range.
  std::string_view BadValue{};
  // How the setting is kept in the command: a number, or a text that KeepText may refuse.
  void (*Keep)(TextCommand& command, int value) = nullptr;
  bool (*KeepText)(TextCommand& command, std::string_view value) = nullptr;
  // A setting it cannot go with, and the usage error that then names the later of the two.
  std::string_view Excludes{};
  std::string_view Excluded{};
  // Its line in the usage text: what is typed, and what it does.
  std::string_view Synopsis{};
  std::string_view Meaning{};
};

std::string_view HelpAnswer();
std::string_view VersionAnswer();

constexpr unsigned kReadsTaskFile = Of(Kind::List) | Of(Kind::Export) | Of(Kind::Import);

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
    OptionRow{.Spelling = "--solve",
              .Command = Kind::Solve,
              .Synopsis = "--solve [TEXT...]",
              .Meaning = "lösen, Bericht wie gedruckt / solve, report as printed"},
    OptionRow{.Spelling = "--file",
              .GoesWith = kReadsTaskFile | Of(Kind::Solve),
              .WithTaskOnly = Of(Kind::Solve),
              .TakesValue = true,
              .BadValue = "merko: --file braucht einen Dateinamen / --file needs a file name: ",
              .KeepText =
                  [](TextCommand& command, std::string_view value) {
                    // A name that starts with "-" is taken for a mistyped option, as a file is.
                    if (value.empty() || value.starts_with('-')) return false;
                    command.TaskFile = value;
                    return true;
                  },
              .Synopsis = "--file DATEI",
              .Meaning = "Aufgabendatei statt MERKO.DAT / task file, not MERKO.DAT"},
    OptionRow{.Spelling = "--task",
              .GoesWith = Of(Kind::Export) | Of(Kind::Solve),
              .TakesValue = true,
              .BadValue = "merko: --task braucht Nummern ab 1 wie 1,3-5 / --task needs numbers "
                          "from 1 such as 1,3-5: ",
              .KeepText =
                  [](TextCommand& command, std::string_view value) {
                    std::optional<std::vector<TaskRange>> list = ReadTaskNumbers(value);
                    if (list) command.Tasks = std::move(*list);
                    return list.has_value();
                  },
              .Synopsis = "--task LISTE",
              .Meaning = "--export, --solve: Aufgaben wie 1,3-5 / tasks like 1,3-5"},
    OptionRow{.Spelling = "--wait",
              .GoesWith = kReadsTaskFile | Of(Kind::Solve),
              .WithTaskOnly = Of(Kind::Solve),
              .TakesValue = true,
              .Most = kMaxWaitSeconds,
              .Default = kDefaultWaitSeconds,
              .BadValue = "merko: --wait braucht 0 bis {most} / --wait needs 0 to {most}: ",
              .Keep = [](TextCommand& command, int value) { command.WaitSeconds = value; },
              .Synopsis = "--wait S",
              .Meaning = "belegt: warten 0..{most} s ({default}) / busy file: wait 0..{most} s"},
    OptionRow{.Spelling = "--json",
              .GoesWith = Of(Kind::List) | Of(Kind::Solve),
              .Keep = [](TextCommand& command, int) { command.Json = true; },
              .Synopsis = "--json",
              .Meaning = "--list, --solve: JSON Lines"},
    OptionRow{.Spelling = "--decimals",
              .GoesWith = Of(Kind::Solve),
              .TakesValue = true,
              .Most = kMaxDecimals,
              .Default = kDefaultDecimals,
              .LeadingZeros = true,
              .BadValue = "merko: --decimals braucht 0 bis {most} / --decimals needs 0 to {most}: ",
              .Keep = [](TextCommand& command, int value) { command.Decimals = value; },
              .Synopsis = "--decimals N",
              .Meaning = "--solve: Nachkommastellen 0..{most} ({default}) / decimals"},
    // The single-step trace always shows the default decimals.
    OptionRow{.Spelling = "--trace",
              .GoesWith = Of(Kind::Solve),
              .Default = kDefaultDecimals,
              .Keep = [](TextCommand& command, int) { command.Trace = true; },
              .Excludes = "--decimals",
              .Excluded = "merko: --trace zeigt {default} Nachkommastellen / --trace shows "
                          "{default} decimals, not with --decimals: ",
              .Synopsis = "--trace",
              .Meaning = "--solve: Einzelschritt-Modus / single-step mode"},
    OptionRow{.Spelling = "--exact",
              .GoesWith = Of(Kind::Solve),
              .Keep = [](TextCommand& command, int) { command.Exact = true; },
              .Synopsis = "--exact",
              .Meaning = "--solve: auch exakt als Brüche / also exact, as fractions"},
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

const OptionRow* FirstSetting() {
  return &*std::find_if(kOptions.begin(), kOptions.end(),
                        [](const OptionRow& row) { return row.GoesWith != 0; });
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
    if (row.GoesWith != 0 && &row == FirstSetting()) {
      usage += "Einstellungen dazu / their settings (auch / also --wait=S):\n";
    }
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
constexpr std::string_view kHelpHint = "Hilfe: merko --help\n";
constexpr std::string_view kGivenTwice = "merko: doppelt angegeben / given twice: ";
constexpr std::string_view kWithoutCommand =
    "merko: Einstellung ohne ihren Befehl / a setting without its command: ";
constexpr std::string_view kTakesNoValue = "merko: nimmt keinen Wert / takes no value: ";
constexpr std::string_view kTaskFileTwice =
    "merko: Aufgabendatei doppelt genannt / the task file named twice: ";
constexpr std::string_view kTasksOrTexts =
    "merko: --task oder Textdateien, nicht beides / --task or text files, not both: ";
constexpr std::string_view kOnlyWithTask =
    "merko: mit --solve nur zusammen mit --task / with --solve only together with --task: ";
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

// A usage error names the fault in one line and points to the usage text, which alone would
// hide that line.
StartDecision UsageError(std::string_view message, std::string_view argument) {
  return EndWith(kUsageErrorStatus, {},
                 std::string(message) + Quoted(argument) + "\n" + std::string(kHelpHint));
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

// The usage error of an option given to a command it does not go with.
std::string NotWith(const OptionRow& commandRow) {
  const std::string command(commandRow.Spelling);
  return "merko: geht nicht mit " + command + " / does not go with " + command + ": ";
}

// An argument split at its first "=" when it is an option's long form: `--wait=5` is the option
// `--wait` and its value "5".
struct Split {
  std::string_view Spelling;
  std::optional<std::string_view> Value;
};

Split SplitOff(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (!argument.starts_with("--") || equals == std::string_view::npos) return {argument, {}};
  return {argument.substr(0, equals), argument.substr(equals + 1)};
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
    const Split split = SplitOff(argument);
    const OptionRow* row = Find(split.Spelling);
    if (row != nullptr) {
      if (row == &commandRow || std::find(taken.begin(), taken.end(), row) != taken.end()) {
        return UsageError(kGivenTwice, split.Spelling);
      }
      if ((row->GoesWith & Of(command.What)) == 0) return UsageError(NotWith(commandRow), argument);
      if (split.Value && !row->TakesValue) return UsageError(kTakesNoValue, argument);
      int value = 0;
      if (row->TakesValue) {
        const std::string bad = Filled(row->BadValue, *row);
        if (!split.Value && i + 1 == arguments.size()) return UsageError(bad, "");
        const std::string_view text = split.Value ? *split.Value : arguments[++i];
        if (row->KeepText != nullptr) {
          if (!row->KeepText(command, text)) return UsageError(bad, text);
        } else {
          const std::optional<int> read = ValueOf(text, *row);
          if (!read) return UsageError(bad, text);
          value = *read;
        }
      }
      if (row->Keep != nullptr) row->Keep(command, value);
      for (const OptionRow* other : taken) {
        if (Exclude(*row, *other)) return UsageError(ExclusionOf(*row, *other), argument);
      }
      // The later of a task file named twice, or of --task and a text, is named.
      if (!readsTexts && !command.TaskFile.empty() && !command.Files.empty()) {
        return UsageError(kTaskFileTwice, argument);
      }
      if (readsTexts && !command.Tasks.empty() && !command.Files.empty()) {
        return UsageError(kTasksOrTexts, argument);
      }
      taken.push_back(row);
      continue;
    }
    if (argument.starts_with('-') && !(readsTexts && argument == "-")) {
      return UsageError(kUnknownArgument, argument);
    }
    if (!readsTexts && (!command.Files.empty() || !command.TaskFile.empty())) {
      return UsageError(kTaskFileTwice, argument);
    }
    if (readsTexts && !command.Tasks.empty()) return UsageError(kTasksOrTexts, argument);
    command.Files.emplace_back(argument);
  }
  if (command.What == Kind::Import && command.Files.empty()) {
    return UsageError(kMissingArgument, arguments.front());
  }
  if (command.Tasks.empty()) {
    for (const OptionRow* row : taken) {
      if ((row->WithTaskOnly & Of(command.What)) != 0) {
        return UsageError(kOnlyWithTask, row->Spelling);
      }
    }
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
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      const OptionRow* again = Find(SplitOff(arguments[i]).Spelling);
      for (std::size_t k = 0; again != nullptr && k < i; ++k) {
        if (Find(SplitOff(arguments[k]).Spelling) == again) {
          return UsageError(kGivenTwice, SplitOff(arguments[i]).Spelling);
        }
      }
    }
    const OptionRow* setting = Find(SplitOff(arguments.front()).Spelling);
    if (setting != nullptr && setting->GoesWith != 0) {
      return UsageError(kWithoutCommand, arguments.front());
    }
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
  Say(stdout, decision.Output);
  // A text that never arrived (a full disk, a closed pipe) is no success.
  if (!Arrived(stdout)) return SayOutputFailed(stderr);
  Say(stderr, decision.ErrorOutput);
  return decision.ExitStatus;
}

}  // namespace merko
