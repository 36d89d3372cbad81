#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace merko {
namespace {

std::string Usage() { return std::string(UsageText()); }

// One start from the shell: the command line, the two standard streams, and what must follow.
struct StartCase {
  const char* Name;
  std::vector<std::string_view> Arguments;
  bool InputIsTerminal;
  bool OutputIsTerminal;
  bool Runs;
  int Status;
  std::string Output;
  std::string ErrorOutput;
};

// A failure names the case, not its bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.Name; }

const std::string kUnknown = "merko: unbekanntes Argument / unknown argument: ";
const std::string kNoInput =
    "merko: Standardeingabe ist kein Terminal (standard input is not a terminal)\n";
const std::string kNoOutput =
    "merko: Standardausgabe ist kein Terminal (standard output is not a terminal)\n";

class DecideStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(DecideStartTest, AnswersOrRuns) {
  const StartCase& c = GetParam();
  StartDecision decision = DecideStart(c.Arguments, c.InputIsTerminal, c.OutputIsTerminal);
  EXPECT_EQ(decision.RunProgram, c.Runs);
  EXPECT_EQ(decision.ExitStatus, c.Status);
  EXPECT_EQ(decision.Output, c.Output);
  EXPECT_EQ(decision.ErrorOutput, c.ErrorOutput);
}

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
        StartCase{"Unknown", {"-x"}, true, true, false, 2, "", kUnknown + "\"-x\"\n\n" + Usage()},
        StartCase{"WrongCase", {"-v"}, true, true, false, 2, "", kUnknown + "\"-v\"\n\n" + Usage()},
        StartCase{"Empty", {""}, true, true, false, 2, "", kUnknown + "\"\"\n\n" + Usage()},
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
                  kUnknown + "\"--help\"\n\n" + Usage()},
        StartCase{"EndOfOptionsTwice",
                  {"--", "--"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"--\"\n\n" + Usage()},
        StartCase{
            "TripleDash", {"---"}, true, true, false, 2, "", kUnknown + "\"---\"\n\n" + Usage()},
        StartCase{"HelpWithValue",
                  {"--help=1"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"--help=1\"\n\n" + Usage()},
        // One option at most; the argument that is too many is named.
        StartCase{"HelpAndMore",
                  {"--help", "x"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"x\"\n\n" + Usage()},
        StartCase{"TwoOptions",
                  {"-h", "-V"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"-V\"\n\n" + Usage()},
        StartCase{"MoreBeforeHelp",
                  {"x", "--help"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"x\"\n\n" + Usage()},
        // A typed argument never reaches the terminal as a control code.
        StartCase{"ControlBytes",
                  {"\x1b[2J\a\x9b\\\""},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"\\x1B[2J\\x07\\x9B\\\\\\\"\"\n\n" + Usage()},
        StartCase{"Umlaut",
                  {"--größe"},
                  true,
                  true,
                  false,
                  2,
                  "",
                  kUnknown + "\"--gr\\xC3\\xB6\\xC3\\x9Fe\"\n\n" + Usage()},
        // The screen needs a terminal on both sides.
        StartCase{"InputPipe", {}, false, true, false, 2, "", kNoInput},
        StartCase{"OutputPipe", {}, true, false, false, 2, "", kNoOutput},
        StartCase{"NoTerminal", {}, false, false, false, 2, "", kNoInput},
        // A wrong argument is a usage error before the terminal is looked at.
        StartCase{"UnknownIntoPipe",
                  {"-x"},
                  true,
                  false,
                  false,
                  2,
                  "",
                  kUnknown + "\"-x\"\n\n" + Usage()}),
    [](const auto& info) { return std::string(info.param.Name); });

// The text options, read whatever the streams are: what they ask for, or the usage error.
TEST(DecideStart, TextOptionsNeedNoTerminal) {
  using Kind = TextCommand::Kind;
  struct Case {
    std::vector<std::string_view> Arguments;
    Kind What;
    std::vector<std::string> Files;
    int Decimals = 6;
    bool Trace = false;
    int WaitSeconds = 10;
  };
  const Case commands[] = {
      {{"--list"}, Kind::List, {}},
      {{"--list", "alt.dat"}, Kind::List, {"alt.dat"}},
      {{"--export"}, Kind::Export, {}},
      {{"--export", "../MERKO.DAT"}, Kind::Export, {"../MERKO.DAT"}},
      {{"--import", "a.txt", "-", "b.txt"}, Kind::Import, {"a.txt", "-", "b.txt"}},
      {{"--solve"}, Kind::Solve, {}},
      {{"--solve", "a.txt", "--decimals", "0", "b.txt"}, Kind::Solve, {"a.txt", "b.txt"}, 0},
      {{"--solve", "--decimals", "18"}, Kind::Solve, {}, 18},
      {{"--solve", "--trace", "-"}, Kind::Solve, {"-"}, 6, true},
      {{"--list", "--wait", "0"}, Kind::List, {}, 6, false, 0},
      {{"--export", "alt.dat", "--wait", "3600"}, Kind::Export, {"alt.dat"}, 6, false, 3600},
      {{"--import", "a.txt", "--wait", "1", "b.txt"},
       Kind::Import,
       {"a.txt", "b.txt"},
       6,
       false,
       1},
  };
  for (const Case& c : commands) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments));
    const StartDecision decision = DecideStart(c.Arguments, false, false);
    EXPECT_FALSE(decision.RunProgram);
    ASSERT_TRUE(decision.Command.has_value());
    EXPECT_EQ(decision.Command->What, c.What);
    EXPECT_EQ(decision.Command->Files, c.Files);
    EXPECT_EQ(decision.Command->Decimals, c.Decimals);
    EXPECT_EQ(decision.Command->Trace, c.Trace);
    EXPECT_EQ(decision.Command->WaitSeconds, c.WaitSeconds);
    EXPECT_EQ(decision.ErrorOutput, "");
  }
  struct Wrong {
    std::vector<std::string_view> Arguments;
    std::string ErrorOutput;
  };
  const std::string missing = "merko: Textdatei fehlt / a text file is missing after: ";
  const std::string decimals = "merko: --decimals braucht 0 bis 18 / --decimals needs 0 to 18: ";
  const std::string trace =
      "merko: --trace zeigt 6 Nachkommastellen / --trace shows 6 decimals, not with --decimals: ";
  const std::string wait = "merko: --wait braucht 0 bis 3600 / --wait needs 0 to 3600: ";
  const Wrong wrongs[] = {
      {{"--list", "--wait"}, wait + "\"\""},
      {{"--import", "a.txt", "--wait", "3601"}, wait + "\"3601\""},
      {{"--export", "--wait", "-1"}, wait + "\"-1\""},
      {{"--list", "--wait", "01"}, wait + "\"01\""},
      {{"--list", "--wait", "1", "--wait", "2"}, kUnknown + "\"--wait\""},
      {{"--solve", "--wait", "1"}, kUnknown + "\"--wait\""},
      {{"--list", "a.dat", "b.dat"}, kUnknown + "\"b.dat\""},
      {{"--export", "-"}, kUnknown + "\"-\""},
      {{"--list", "--help"}, kUnknown + "\"--help\""},
      {{"--import"}, missing + "\"--import\""},
      {{"--import", "a.txt", "--list"}, kUnknown + "\"--list\""},
      {{"--help", "--list"}, kUnknown + "\"--list\""},
      {{"--list", "--trace"}, kUnknown + "\"--trace\""},
      {{"--solve", "--decimals"}, decimals + "\"\""},
      {{"--solve", "--decimals", "19"}, decimals + "\"19\""},
      {{"--solve", "--decimals", "-1"}, decimals + "\"-1\""},
      {{"--solve", "--decimals", "2x"}, decimals + "\"2x\""},
      {{"--solve", "--decimals", "003"}, decimals + "\"003\""},
      {{"--solve", "--decimals=3"}, kUnknown + "\"--decimals=3\""},
      {{"--solve", "--decimals", "3", "--decimals", "4"}, kUnknown + "\"--decimals\""},
      {{"--solve", "--trace", "--trace"}, kUnknown + "\"--trace\""},
      {{"--solve", "--decimals", "3", "--trace"}, trace + "\"--trace\""},
      {{"--solve", "--trace", "a.txt", "--decimals", "3"}, trace + "\"--decimals\""},
  };
  for (const Wrong& c : wrongs) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments));
    const StartDecision decision = DecideStart(c.Arguments, true, true);
    EXPECT_FALSE(decision.RunProgram);
    EXPECT_FALSE(decision.Command.has_value());
    EXPECT_EQ(decision.ExitStatus, 2);
    EXPECT_EQ(decision.ErrorOutput, c.ErrorOutput + "\n\n" + Usage());
  }
}

// The usage text fits a terminal and says what a user looks for first.
TEST(UsageText, FitsEightyColumnsAndNamesOptionsDataAndManual) {
  std::istringstream lines{std::string(UsageText())};
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    int columns = 0;
    for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    EXPECT_LE(columns, 80) << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
  }
  EXPECT_LE(count, 24) << "the text should fit a terminal without scrolling";
  for (const char* needle :
       {"-h, --help", "-V, --version", "--list", "--export", "--import", "--solve", "--decimals",
        "--trace", "--wait", "MERKO.DAT", "man merko", "80x25", "F1", "F9", "ESC"}) {
    EXPECT_NE(UsageText().find(needle), std::string_view::npos) << needle;
  }
  EXPECT_EQ(UsageText().back(), '\n');
}

}  // namespace
}  // namespace merko
