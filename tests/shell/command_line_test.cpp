/*
 * Checks how a command line is turned into a decision, without starting a screen or touching a
 * real stream. DecideStart gets the arguments and two flags saying whether input and output are
 * terminals, and returns texts, an exit status and perhaps a TextCommand, which the tests compare
 * as plain values. One parameterized table covers help, version, wrong arguments and missing
 * terminals; a second test covers the text commands with their settings and the refusals. Two more
 * tests cover the task lists behind --task, read by ReadTaskNumbers and walked by ForEachTask, and
 * the layout of the usage text. The message constants spell out the exact bytes expected, so a
 * changed wording has to be changed here too.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/task_numbers.h"

namespace merko {
namespace {

// The explicit conversion is needed because a std::string is not made implicitly from a
// string_view, and the table stores its expected output as strings.
std::string Usage() { return std::string(UsageText()); }

// One start from the shell: the command line, the two standard streams, and what must follow.
struct StartCase {
  const char* Name;
  // The views own no bytes. They may be kept in the table because they point at string literals,
  // which live as long as the program.
  std::vector<std::string_view> Arguments;
  bool InputIsTerminal;
  bool OutputIsTerminal;
  // True when the screen program is to be started. The rows that expect this have status 0 and
  // both texts empty.
  bool Runs;
  // 0 for a run or an answered option, 2 for a usage error or a missing terminal.
  int Status;
  std::string Output;
  // The whole text, line ends included. A usage error has two lines, the message and the hint; a
  // missing terminal has its one line without the hint.
  std::string ErrorOutput;
};

// A failure names the case, not its bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.Name; }

// The argument follows in double quotes with its unusual bytes made visible: a quote or backslash
// gets a backslash in front, control bytes and bytes outside ASCII become \x and two uppercase hex
// digits. So the two UTF-8 bytes of "ö" show as \xC3\xB6.
const std::string kUnknown = "merko: unbekanntes Argument / unknown argument: ";
// The second line of every usage error.
const std::string kHint = "Hilfe: merko --help\n";
// Followed by the option's name alone, even where a value was attached: `--wait=1 --wait=2` is
// reported as "--wait".
const std::string kTwice = "merko: doppelt angegeben / given twice: ";
// Input is looked at before output, so with neither a terminal this message comes alone.
const std::string kNoInput =
    "merko: Standardeingabe ist kein Terminal (standard input is not a terminal)\n";
// Expected only where the input is a terminal and the output is not.
const std::string kNoOutput =
    "merko: Standardausgabe ist kein Terminal (standard output is not a terminal)\n";

class DecideStartTest : public ::testing::TestWithParam<StartCase> {};

// The checks are EXPECT and not ASSERT, so one failing row shows each field that differs. The text
// command in the decision is not looked at here; the DecideStart test below covers it.
TEST_P(DecideStartTest, AnswersOrRuns) {
  const StartCase& c = GetParam();
  StartDecision decision = DecideStart(c.Arguments, c.InputIsTerminal, c.OutputIsTerminal);
  EXPECT_EQ(decision.RunProgram, c.Runs);
  EXPECT_EQ(decision.ExitStatus, c.Status);
  EXPECT_EQ(decision.Output, c.Output);
  EXPECT_EQ(decision.ErrorOutput, c.ErrorOutput);
}

// Each row gives the arguments, input and output flags, whether the program runs, the status and
// the two texts. The lambda at the end turns Name into the test's name, so names must be unique
// and made of characters GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, DecideStartTest,
    ::testing::Values(
        StartCase{"Terminal", {}, true, true, true, 0, "", ""},
        // The options answer whatever the streams are: `merko --help > file` writes the text.
        StartCase{"Help", {"--help"}, true, true, false, 0, Usage(), ""},
        StartCase{"HelpShort", {"-h"}, true, true, false, 0, Usage(), ""},
        StartCase{"HelpIntoFile", {"--help"}, false, false, false, 0, Usage(), ""},
        StartCase{"Version", {"--version"}, true, true, false, 0, "merko " MERKO_VERSION "\n", ""},
        StartCase{"VersionShort", {"-V"}, false, false, false, 0, "merko " MERKO_VERSION "\n", ""},
        StartCase{"Unknown", {"-x"}, true, true, false, 2, "", kUnknown + "\"-x\"\n" + kHint},
        StartCase{"WrongCase", {"-v"}, true, true, false, 2, "", kUnknown + "\"-v\"\n" + kHint},
        StartCase{"Empty", {""}, true, true, false, 2, "", kUnknown + "\"\"\n" + kHint},
        // "--" ends the options, and nothing may follow it.
        StartCase{"EndOfOptions", {"--"}, true, true, true, 0, "", ""},
        StartCase{"EndOfOptionsWithoutTerminal", {"--"}, false, true, false, 2, "", kNoInput},
        StartCase{"HelpThenEndOfOptions", {"--help", "--"}, true, true, false, 0, Usage(), ""},
        StartCase{"OptionAfterEndOfOptions",
                  {"--", "--help"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"--help\"\n" + kHint},
        StartCase{"EndOfOptionsTwice",
                  {"--", "--"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"--\"\n" + kHint},
        StartCase{"TripleDash", {"---"}, true, true, false, 2, "", kUnknown + "\"---\"\n" + kHint},
        StartCase{"HelpWithValue",
                  {"--help=1"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"--help=1\"\n" + kHint},
        // One option at most; the argument that is too many is named.
        StartCase{
            "HelpAndMore", {"--help", "x"}, true, true, false, 2, "", kUnknown + "\"x\"\n" + kHint},
        StartCase{
            "TwoOptions", {"-h", "-V"}, true, true, false, 2, "", kUnknown + "\"-V\"\n" + kHint},
        StartCase{"MoreBeforeHelp",
                  {"x", "--help"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"x\"\n" + kHint},
        // A typed argument never reaches the terminal as a control code.
        StartCase{"ControlBytes",
                  {"\x1b[2J\a\x9b\\\""},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"\\x1B[2J\\x07\\x9B\\\\\\\"\"\n" + kHint},
        StartCase{"Umlaut",
                  {"--größe"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"--gr\\xC3\\xB6\\xC3\\x9Fe\"\n" + kHint},
        // The screen needs a terminal on both sides.
        StartCase{"InputPipe", {}, false, true, false, 2, "", kNoInput},
        StartCase{"OutputPipe", {}, true, false, false, 2, "", kNoOutput},
        StartCase{"NoTerminal", {}, false, false, false, 2, "", kNoInput},
        // A wrong argument is a usage error before the terminal is looked at.
        StartCase{
            "UnknownIntoPipe", {"-x"}, true, false, false, 2, "", kUnknown + "\"-x\"\n" + kHint},
        // An option twice is named as such, before anything else is said of it.
        StartCase{"TraceTwice",
                  {"--trace", "--trace"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kTwice + "\"--trace\"\n" + kHint},
        StartCase{"HelpTwice", {"-h", "-h"}, true, true, false, 2, "", kTwice + "\"-h\"\n" + kHint},
        StartCase{"WaitTwice",
                  {"--wait=1", "--wait", "2"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kTwice + "\"--wait\"\n" + kHint},
        // A setting needs the command it goes with in front of it.
        StartCase{"SettingAlone",
                  {"--decimals=2"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  "merko: Einstellung ohne ihren Befehl / a setting without its command: "
                  "\"--decimals=2\"\n" +
                      kHint}),
    [](const auto& info) { return std::string(info.param.Name); });

// What a text command's line is read as: every field the parser sets.
void ExpectCommand(const TextCommand& got, const TextCommand& want) {
  // A field that the expected command leaves out has its default from TextCommand, so these
  // comparisons also fail when the parser sets something the line did not ask for.
  EXPECT_EQ(got.What, want.What);
  EXPECT_EQ(got.Files, want.Files);
  EXPECT_EQ(got.Decimals, want.Decimals);
  EXPECT_EQ(got.Trace, want.Trace);
  EXPECT_EQ(got.Json, want.Json);
  EXPECT_EQ(got.Exact, want.Exact);
  EXPECT_EQ(got.WaitSeconds, want.WaitSeconds);
  EXPECT_EQ(got.TaskFile, want.TaskFile);
  EXPECT_EQ(got.Tasks, want.Tasks);
}

// The text options, read whatever the streams are: what they ask for, or the usage error.
TEST(DecideStart, TextOptionsNeedNoTerminal) {
  using Kind = TextCommand::Kind;
  struct Case {
    std::vector<std::string_view> Arguments;
    TextCommand Expected;
  };
  // The designated initializers must keep the order in which TextCommand declares its fields. A
  // bare name lands in Files even for --list and --export, while --file fills TaskFile. A task
  // list becomes pairs of first and last number in typed order, neither sorted nor merged:
  // "1,3-5,2" gives {1,1}, {3,5}, {2,2}. The values 0 and 18 for --decimals and 0 and 3600 for
  // --wait are the outermost ones accepted.
  const Case commands[] = {
      {{"--list"}, {.What = Kind::List}},
      {{"--list", "alt.dat"}, {.What = Kind::List, .Files = {"alt.dat"}}},
      {{"--export"}, {.What = Kind::Export}},
      {{"--export", "../MERKO.DAT"}, {.What = Kind::Export, .Files = {"../MERKO.DAT"}}},
      {{"--import", "a.txt", "-", "b.txt"},
       {.What = Kind::Import, .Files = {"a.txt", "-", "b.txt"}}},
      {{"--solve"}, {.What = Kind::Solve}},
      {{"--solve", "a.txt", "--decimals", "0", "b.txt"},
       {.What = Kind::Solve, .Files = {"a.txt", "b.txt"}, .Decimals = 0}},
      {{"--solve", "--decimals", "18"}, {.What = Kind::Solve, .Decimals = 18}},
      {{"--solve", "--trace", "-"}, {.What = Kind::Solve, .Files = {"-"}, .Trace = true}},
      {{"--list", "--wait", "0"}, {.What = Kind::List, .WaitSeconds = 0}},
      {{"--export", "alt.dat", "--wait", "3600"},
       {.What = Kind::Export, .Files = {"alt.dat"}, .WaitSeconds = 3600}},
      {{"--import", "a.txt", "--wait", "1", "b.txt"},
       {.What = Kind::Import, .Files = {"a.txt", "b.txt"}, .WaitSeconds = 1}},
      // Each value also after "=", as GNU tools take it; what follows the first "=" is the value.
      {{"--solve", "--decimals=2"}, {.What = Kind::Solve, .Decimals = 2}},
      {{"--list", "--wait=5", "--file=a=b.dat"},
       {.What = Kind::List, .WaitSeconds = 5, .TaskFile = "a=b.dat"}},
      {{"--export", "--task=3"}, {.What = Kind::Export, .Tasks = {{3, 3}}}},
      {{"--solve", "--task", "1,3-5,2", "--file", "alt.dat", "--wait", "0"},
       {.What = Kind::Solve,
        .WaitSeconds = 0,
        .TaskFile = "alt.dat",
        .Tasks = {{1, 1}, {3, 5}, {2, 2}}}},
      {{"--import", "--file", "../x/MERKO.DAT", "a.txt"},
       {.What = Kind::Import, .Files = {"a.txt"}, .TaskFile = "../x/MERKO.DAT"}},
      {{"--list", "--json"}, {.What = Kind::List, .Json = true}},
      {{"--solve", "--exact", "a.txt", "--json"},
       {.What = Kind::Solve, .Files = {"a.txt"}, .Json = true, .Exact = true}},
      {{"--solve", "--trace", "--exact"}, {.What = Kind::Solve, .Trace = true, .Exact = true}},
  };
  for (const Case& c : commands) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments));
    // Both flags are false, so a terminal check applied to a text command would turn these rows
    // into errors.
    const StartDecision decision = DecideStart(c.Arguments, false, false);
    EXPECT_FALSE(decision.RunProgram);
    // This has to be an ASSERT because the command is dereferenced next. It leaves the whole test,
    // so later rows are not tried after such a failure.
    ASSERT_TRUE(decision.Command.has_value()) << decision.ErrorOutput;
    ExpectCommand(*decision.Command, c.Expected);
    EXPECT_EQ(decision.ErrorOutput, "");
  }
  struct Wrong {
    std::vector<std::string_view> Arguments;
    // Only the first line, without its line end; the loop adds the line end and the hint.
    std::string ErrorOutput;
  };
  // The command is quoted after it. A task file given with --file does not count as a text, so
  // `--import --file x.dat` still lacks one.
  const std::string missing = "merko: Textdatei fehlt / a text file is missing after: ";
  // What follows is the refused value, not the option, and "" stands for a missing one. Leading
  // zeros and blanks are refused, so "003" and " 3" fail although their number is in range.
  const std::string decimals = "merko: --decimals braucht 0 bis 18 / --decimals needs 0 to 18: ";
  // The later of the two options is quoted as it was typed: `--decimals=3` after --trace appears
  // with its value, `--decimals 3` without.
  const std::string trace =
      "merko: --trace zeigt 6 Nachkommastellen / --trace shows 6 decimals, not with --decimals: ";
  // The value is all that follows the first "=", so `--wait=1=2` is refused with "1=2" as its
  // value.
  const std::string wait = "merko: --wait braucht 0 bis 3600 / --wait needs 0 to 3600: ";
  // The whole list is quoted, not the bad part of it. A range must not run downwards, so "5-3" is
  // refused, while "2-2" is a valid range of one. Ten digits are too many; the nine of 999999999
  // are read in the test below.
  const std::string task =
      "merko: --task braucht Nummern ab 1 wie 1,3-5 / --task needs numbers from 1 such as 1,3-5: ";
  // An option after --file is not swallowed as its name: `--file --wait` is refused and quotes
  // "--wait". The "-" that stands among the texts elsewhere is no file name here.
  const std::string file = "merko: --file braucht einen Dateinamen / --file needs a file name: ";
  // Bare names and --file count together, and the one that comes second is quoted: `b.dat
  // --file=a.dat` names "--file=a.dat".
  const std::string named = "merko: Aufgabendatei doppelt genannt / the task file named twice: ";
  const std::string both =
      "merko: --task oder Textdateien, nicht beides / --task or text files, not both: ";
  // --solve takes --wait and --file once --task is there too, as in the accepted row with
  // "1,3-5,2" above.
  const std::string onlyWithTask =
      "merko: mit --solve nur zusammen mit --task / with --solve only together with --task: ";
  // The command stands in both halves of the message, so it is built per command. The argument
  // quoted after it is the one that does not fit. This wording belongs to the text commands: after
  // --help, a further --list is an unknown argument instead.
  auto notWith = [](const std::string& command) {
    return "merko: geht nicht mit " + command + " / does not go with " + command + ": ";
  };
  // The whole argument is quoted, and a bare "=" is enough to be refused, as with "--json=".
  const std::string noValue = "merko: nimmt keinen Wert / takes no value: ";
  const Wrong wrongs[] = {
      {{"--list", "--wait"}, wait + "\"\""},
      {{"--import", "a.txt", "--wait", "3601"}, wait + "\"3601\""},
      {{"--export", "--wait", "-1"}, wait + "\"-1\""},
      {{"--list", "--wait", "01"}, wait + "\"01\""},
      {{"--list", "--wait="}, wait + "\"\""},
      {{"--list", "--wait=1=2"}, wait + "\"1=2\""},
      {{"--list", "--wait", "1", "--wait", "2"}, kTwice + "\"--wait\""},
      {{"--list", "--wait=1", "--wait=2"}, kTwice + "\"--wait\""},
      {{"--list", "--list"}, kTwice + "\"--list\""},
      {{"--solve", "--wait", "1"}, onlyWithTask + "\"--wait\""},
      {{"--solve", "--file", "a.dat"}, onlyWithTask + "\"--file\""},
      {{"--list", "a.dat", "b.dat"}, named + "\"b.dat\""},
      {{"--list", "--file", "a.dat", "b.dat"}, named + "\"b.dat\""},
      {{"--export", "b.dat", "--file=a.dat"}, named + "\"--file=a.dat\""},
      {{"--export", "-"}, kUnknown + "\"-\""},
      {{"--export", "--frobnicate"}, kUnknown + "\"--frobnicate\""},
      {{"--list", "--help"}, notWith("--list") + "\"--help\""},
      {{"--import"}, missing + "\"--import\""},
      {{"--import", "--file", "x.dat"}, missing + "\"--import\""},
      {{"--import", "a.txt", "--list"}, notWith("--import") + "\"--list\""},
      {{"--help", "--list"}, kUnknown + "\"--list\""},
      {{"--list", "--trace"}, notWith("--list") + "\"--trace\""},
      {{"--list", "--task", "1"}, notWith("--list") + "\"--task\""},
      {{"--import", "a.txt", "--json"}, notWith("--import") + "\"--json\""},
      {{"--list", "--exact"}, notWith("--list") + "\"--exact\""},
      {{"--solve", "--decimals"}, decimals + "\"\""},
      {{"--solve", "--decimals", "19"}, decimals + "\"19\""},
      {{"--solve", "--decimals", "-1"}, decimals + "\"-1\""},
      {{"--solve", "--decimals", "2x"}, decimals + "\"2x\""},
      {{"--solve", "--decimals", "003"}, decimals + "\"003\""},
      {{"--solve", "--decimals= 3"}, decimals + "\" 3\""},
      {{"--solve", "--decimals", "3", "--decimals", "4"}, kTwice + "\"--decimals\""},
      {{"--solve", "--trace", "--trace"}, kTwice + "\"--trace\""},
      {{"--solve", "--trace=1"}, noValue + "\"--trace=1\""},
      {{"--solve", "--json="}, noValue + "\"--json=\""},
      {{"--solve", "--decimals", "3", "--trace"}, trace + "\"--trace\""},
      {{"--solve", "--trace", "a.txt", "--decimals", "3"}, trace + "\"--decimals\""},
      {{"--solve", "--trace", "a.txt", "--decimals=3"}, trace + "\"--decimals=3\""},
      // The lists of --task, and what is no list.
      {{"--solve", "--task"}, task + "\"\""},
      {{"--solve", "--task="}, task + "\"\""},
      {{"--export", "--task", "0"}, task + "\"0\""},
      {{"--export", "--task", "0-2"}, task + "\"0-2\""},
      {{"--export", "--task", "5-3"}, task + "\"5-3\""},
      {{"--export", "--task", "03"}, task + "\"03\""},
      {{"--export", "--task", "1,,2"}, task + "\"1,,2\""},
      {{"--export", "--task", "1,"}, task + "\"1,\""},
      {{"--export", "--task", ",1"}, task + "\",1\""},
      {{"--export", "--task", "1-"}, task + "\"1-\""},
      {{"--export", "--task", "1-2-3"}, task + "\"1-2-3\""},
      {{"--export", "--task", "1 2"}, task + "\"1 2\""},
      {{"--export", "--task", "-3"}, task + "\"-3\""},
      {{"--export", "--task", "x"}, task + "\"x\""},
      {{"--export", "--task", "1234567890"}, task + "\"1234567890\""},
      {{"--export", "--task", "1", "--task", "2"}, kTwice + "\"--task\""},
      // --task and texts: the later of the two is named.
      {{"--solve", "--task", "1", "a.txt"}, both + "\"a.txt\""},
      {{"--solve", "-", "--task=1"}, both + "\"--task=1\""},
      {{"--list", "--file"}, file + "\"\""},
      {{"--list", "--file="}, file + "\"\""},
      {{"--list", "--file", "--wait"}, file + "\"--wait\""},
      {{"--import", "a.txt", "--file=-"}, file + "\"-\""},
  };
  for (const Wrong& c : wrongs) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments));
    // Both flags are true here, so the refusal can only come from the arguments, not from a
    // missing terminal.
    const StartDecision decision = DecideStart(c.Arguments, true, true);
    EXPECT_FALSE(decision.RunProgram);
    // A refused line must carry no command, not even the part that was read before the error.
    EXPECT_FALSE(decision.Command.has_value());
    EXPECT_EQ(decision.ExitStatus, 2);
    EXPECT_EQ(decision.ErrorOutput, c.ErrorOutput + "\n" + kHint);
  }
}

// The numbers a --task list stands for, in its order.
TEST(TaskNumbers, AListIsWalkedInItsOrderUpToTheFilesEnd) {
  struct Case {
    std::string_view List;
    // How many tasks the file is taken to hold, so the valid numbers are 1 to Count.
    std::int64_t Count;
    std::vector<std::int64_t> Numbers;  // empty when one is past the end
    // 0 means that no number is past the end. It cannot be mistaken for a task, as numbers start
    // at 1.
    std::int64_t PastEnd = 0;
  };
  // The first number past the end is meant in list order, not the smallest: "1,9,7" with 5 tasks
  // gives 9. A range that begins inside the file gives the first number beyond it, so "4-7" with 5
  // tasks gives 6. Repeated numbers are kept, as in "5,1,1".
  const Case cases[] = {
      {"3", 5, {3}},
      {"2,5", 5, {2, 5}},
      {"4-7", 7, {4, 5, 6, 7}},
      {"1,3-5", 5, {1, 3, 4, 5}},
      {"5,1,1", 5, {5, 1, 1}},
      {"2-2", 2, {2}},
      {"6", 5, {}, 6},
      {"4-7", 5, {}, 6},
      {"1,9,7", 5, {}, 9},
      {"1", 0, {}, 1},
      {"999999999", 3, {}, 999999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.List);
    const std::optional<std::vector<TaskRange>> list = ReadTaskNumbers(c.List);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(FirstPastEnd(*list, c.Count).value_or(0), c.PastEnd);
    // A list that leaves the file has no expected numbers, so it is not walked.
    if (c.PastEnd != 0) continue;
    std::vector<std::int64_t> numbers;
    // The callback's result says whether to go on; true walks the list to its end.
    ForEachTask(*list, c.Count, [&](std::int64_t k) {
      numbers.push_back(k);
      return true;
    });
    EXPECT_EQ(numbers, c.Numbers);
  }
  // No list: every task.
  std::vector<std::int64_t> numbers;
  ForEachTask({}, 3, [&](std::int64_t k) {
    numbers.push_back(k);
    // False ends the walk: task 1 returns true, task 2 returns false, and task 3 is not visited
    // although the count is 3.
    return k < 2;
  });
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2}));
}

// The usage text fits a terminal and says what a user looks for first.
TEST(UsageText, FitsEightyColumnsAndNamesOptionsDataAndManual) {
  std::istringstream lines{std::string(UsageText())};
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    int columns = 0;
    // Counts characters instead of bytes by passing over UTF-8 continuation bytes, whose top two
    // bits are 10. An "ö" of two bytes adds one column. This equals the screen width as long as
    // each character takes one column.
    for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    EXPECT_LE(columns, 80) << line;
    // A tab would add one column to the sum above but can move a terminal by up to eight, so the
    // width check holds only without tabs.
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
  }
  // Only --help prints it: a screen and a little, read with a pager.
  EXPECT_LE(count, 30);
  // These are plain substring searches, so "--wait=S" is listed beside "--wait" to require the
  // form with an attached value as well.
  for (const char* needle :
       {"-h, --help", "-V, --version", "--list", "--export", "--import", "--solve", "--decimals",
        "--trace",    "--wait",        "--file", "--task",   "--json",   "--exact", "--wait=S",
        "MERKO.DAT",  "man merko",     "80x25",  "F1",       "F9",       "ESC"}) {
    EXPECT_NE(UsageText().find(needle), std::string_view::npos) << needle;
  }
  // With a line end at the close, the shell's prompt starts on a line of its own.
  EXPECT_EQ(UsageText().back(), '\n');
}

}  // namespace
}  // namespace merko
