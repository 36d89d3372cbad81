// What a script reads of --solve and --list: JSON lines read back by a JSON parser, the exact
// result as fractions against the tests' own rational arithmetic, and the line that names each
// report's task.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "shell/json_line.h"
#include "shell/solve_text.h"
#include "shell/text_command.h"
#include "store/store_fixture.h"
#include "support/temp_dir.h"
#include "support/text_streams.h"
#include "tests/solver/exact_fraction.h"

namespace merko {
namespace {

using nlohmann::json;
using testing::Fraction;
using testing::FractionRow;
using testing::Outcome;

using Rows = std::vector<std::vector<std::string>>;

// A system as a text, its values as typed.
std::string TextOf(const std::string& title, const Rows& rows) {
  std::string text = "Titel: " + title + "\n";
  for (const auto& row : rows) {
    for (std::size_t j = 0; j < row.size(); ++j) text += (j == 0 ? "" : "; ") + row[j];
    text += "\n";
  }
  return text + "\n";
}

Outcome Solve(const std::string& text, SolveForm form) {
  return testing::Run(
      [&](TextStreams s) { return SolveTexts({kStandardInputName}, 6, false, s, form); }, text);
}

testing::ExactSolution Oracle(const Rows& rows) {
  std::vector<FractionRow> a;
  for (const auto& row : rows) {
    FractionRow r;
    for (const std::string& value : row) r.push_back(Fraction::Decimal(value));
    a.push_back(r);
  }
  return testing::SolveExactly(a, static_cast<int>(rows.size()));
}

std::string Text(const Fraction& f) {
  std::ostringstream out;
  out << f;
  return out.str();
}

std::vector<std::string> Texts(const FractionRow& row) {
  std::vector<std::string> texts;
  for (const Fraction& f : row) texts.push_back(Text(f));
  return texts;
}

struct SystemCase {
  const char* Name;
  Rows System;
};

void PrintTo(const SystemCase& c, std::ostream* out) { *out << c.Name; }

// Systems of every rank, unsolvable ones included, with values that no binary fraction holds.
const SystemCase kSystems[] = {
    {"OneInIntegers", {{"1", "2", "3"}, {"4", "5", "6"}}},
    {"OneInThirds", {{"3", "0", "1"}, {"0", "3", "2"}}},
    {"OneInDecimals", {{"0.1", "0.2", "0.3"}, {"0.7", "-1.1", "2.5"}}},
    {"OneOfThree", {{"2", "1", "-1", "8"}, {"-3", "-1", "2", "-11"}, {"-2", "1", "2", "-3"}}},
    {"SetOfOne", {{"1", "2", "3"}, {"2", "4", "6"}}},
    {"SetOfTwo", {{"1", "1", "1", "1"}, {"2", "2", "2", "2"}, {"3", "3", "3", "3"}}},
    {"SetOfThree", {{"0", "0", "0", "0"}, {"0", "0", "0", "0"}, {"0", "0", "0", "0"}}},
    {"SetOfFour",
     {{"1", "1", "1", "1", "1", "5"},
      {"2", "2", "2", "2", "2", "10"},
      {"0", "0", "0", "0", "0", "0"},
      {"0", "0", "0", "0", "0", "0"},
      {"0", "0", "0", "0", "0", "0"}}},
    {"Unsolvable", {{"1", "1", "1"}, {"1", "1", "2"}}},
    {"UnsolvableOfThree", {{"1", "2", "3", "1"}, {"2", "4", "6", "3"}, {"1", "0", "1", "0"}}},
};

class SolveJsonTest : public ::testing::TestWithParam<SystemCase> {};

// Every key, and the values against exact arithmetic: the six-byte numbers within their
// rounding of the exact values, the fractions exactly.
TEST_P(SolveJsonTest, EveryKeyReadsBackByAParser) {
  const SystemCase& c = GetParam();
  const int n = static_cast<int>(c.System.size());
  const Outcome out = Solve(TextOf("t", c.System), {.Json = true});
  EXPECT_EQ(out.Status, 0);
  EXPECT_EQ(out.Err, "");
  ASSERT_EQ(std::count(out.Out.begin(), out.Out.end(), '\n'), 1) << out.Out;
  const json line = json::parse(out.Out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : line.items()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"directions", "exact", "exact_shown", "free",
                                            "ill_conditioned", "solution", "title", "variables",
                                            "verdict"}));
  EXPECT_EQ(line["title"], "t");
  EXPECT_EQ(line["variables"], n);
  EXPECT_EQ(line["ill_conditioned"], false);
  EXPECT_EQ(line["exact_shown"], false);
  const testing::ExactSolution exact = Oracle(c.System);
  if (exact.Verdict < 0) {
    EXPECT_EQ(line["verdict"], "unsolvable");
    EXPECT_EQ(line["free"], 0);
    EXPECT_TRUE(line["solution"].empty());
    EXPECT_TRUE(line["directions"].empty());
    EXPECT_TRUE(line["exact"]["solution"].empty());
    EXPECT_TRUE(line["exact"]["directions"].empty());
    return;
  }
  EXPECT_EQ(line["verdict"], exact.Verdict == 0 ? "one" : "set");
  EXPECT_EQ(line["free"], exact.Verdict);
  EXPECT_EQ(line["exact"]["solution"].get<std::vector<std::string>>(), Texts(exact.Particular));
  ASSERT_EQ(line["exact"]["directions"].size(), exact.Directions.size());
  ASSERT_EQ(line["directions"].size(), exact.Directions.size());
  for (std::size_t d = 0; d < exact.Directions.size(); ++d) {
    EXPECT_EQ(line["exact"]["directions"][d].get<std::vector<std::string>>(),
              Texts(exact.Directions[d]));
  }
  // The reported six-byte values, as numbers: 40 bits hold them to about 1E-12.
  ASSERT_EQ(line["solution"].size(), static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const long double value = exact.Particular[j].Value();
    EXPECT_NEAR(line["solution"][j].get<double>(), value, 1E-11 * (1 + std::fabs(value))) << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SolveJsonTest, ::testing::ValuesIn(kSystems),
                         [](const auto& info) { return std::string(info.param.Name); });

class ExactLinesTest : public ::testing::TestWithParam<SystemCase> {};

// After the report, a value a line: the solution, or the particular solution and each direction
// vector under its parameter's letter.
TEST_P(ExactLinesTest, FollowTheReport) {
  const SystemCase& c = GetParam();
  const Outcome out = Solve(TextOf("t", c.System), {.Exact = true});
  EXPECT_EQ(out.Status, 0);
  const testing::ExactSolution exact = Oracle(c.System);
  std::string lines;
  if (exact.Verdict >= 0) {
    auto add = [&lines](const FractionRow& row) {
      for (std::size_t j = 0; j < row.size(); ++j) {
        lines += "      x" + std::to_string(j + 1) + " = " + Text(row[j]) + "\n";
      }
    };
    add(exact.Particular);
    for (std::size_t d = 0; d < exact.Directions.size(); ++d) {
      lines += "      " + std::string(1, static_cast<char>('r' + d)) + ":\n";
      add(exact.Directions[d]);
    }
  }
  ASSERT_GE(out.Out.size(), lines.size());
  EXPECT_EQ(out.Out.substr(out.Out.size() - lines.size()), lines) << out.Out;
  // The report comes first, whole: the same as without --exact.
  EXPECT_EQ(out.Out.substr(0, out.Out.size() - lines.size()), Solve(TextOf("t", c.System), {}).Out);
}

INSTANTIATE_TEST_SUITE_P(Table, ExactLinesTest, ::testing::ValuesIn(kSystems),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ExactLines, TheOneLinerOfTheWalkThrough) {
  const Outcome out = Solve("1;2;3\n4;5;6\n", {.Exact = true});
  EXPECT_EQ(out.Status, 0);
  EXPECT_NE(out.Out.find("Der Lösungsvektor ist:"), std::string::npos) << out.Out;
  EXPECT_TRUE(out.Out.ends_with("      x1 = -1\n      x2 = 2\n")) << out.Out;
}

// Titles as a script reads them back: quotes, backslashes, the glyphs of control codes and
// umlauts, each as it was typed.
TEST(SolveJson, TitlesReadBackAsTyped) {
  const std::vector<std::string> titles = {"\"x\" \\ y", "☺♪♥ \\n", "Übung äöüß", ""};
  std::string text;
  for (const std::string& title : titles) text += TextOf(title, {{"1", "2", "3"}, {"4", "5", "6"}});
  const Outcome out = Solve(text, {.Json = true});
  EXPECT_EQ(out.Status, 0) << out.Err;
  std::istringstream lines(out.Out);
  std::string line;
  for (const std::string& title : titles) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(json::parse(line)["title"], title);
  }
  EXPECT_FALSE(std::getline(lines, line));
}

// A result beyond the range is a line of its own, and the status says that a system was not
// solved.
TEST(SolveJson, AnOverflowIsALineWithItsError) {
  const Outcome out =
      Solve(TextOf("gross",
                   {{"1", "1", "1", "1"}, {"0", "1E-30", "0", "0"}, {"0", "0", "1E-30", "1E30"}}) +
                TextOf("gut", {{"1", "2", "3"}, {"4", "5", "6"}}),
            {.Json = true});
  EXPECT_EQ(out.Status, 1);
  std::istringstream lines(out.Out);
  std::string first;
  std::string second;
  ASSERT_TRUE(std::getline(lines, first) && std::getline(lines, second)) << out.Out;
  EXPECT_EQ(json::parse(first), json::parse(R"({"title": "gross", "variables": 3,
                                                "error": "overflow"})"));
  EXPECT_EQ(json::parse(second)["verdict"], "one");
}

// Each report of a titled system is named, an untitled one is not.
TEST(SolveText, EachReportNamesItsTask) {
  const std::string first = TextOf("Beispiel", {{"2", "1", "3"}, {"1", "3", "5"}});
  const std::string untitled = "1;2;3\n4;5;6\n\n";
  const std::string last = TextOf("zwei", {{"1", "0", "1"}, {"0", "1", "1"}});
  const Outcome out = Solve(first + untitled + last, {});
  EXPECT_EQ(out.Status, 0);
  EXPECT_TRUE(Solve(first, {}).Out.starts_with("Aufgabe: Beispiel\n\n    Lösung"));
  EXPECT_TRUE(Solve(untitled, {}).Out.starts_with("\n    Lösung"));
  EXPECT_TRUE(Solve(last, {}).Out.starts_with("Aufgabe: zwei\n\n    Lösung"));
  EXPECT_EQ(out.Out, Solve(first, {}).Out + Solve(untitled, {}).Out + Solve(last, {}).Out);
}

TEST(ListJson, EachTaskIsALine) {
  testing::TempDir directory;
  testing::WriteFile(
      "a.txt", TextOf("Beispiel \"1\"", {{"2", "1", "3"}, {"1", "3", "5"}}) +
                   TextOf("", {{"1", "2", "3", "4"}, {"1", "1", "1", "1"}, {"0", "0", "1", "2"}}));
  ASSERT_EQ(testing::Run([](TextStreams s) { return ImportTasks({"a.txt"}, s); }).Status, 0);
  const Outcome out =
      testing::Run([](TextStreams s) { return ListTasks({}, s, 0, SystemWaitClock(), true); });
  EXPECT_EQ(out.Status, 0);
  EXPECT_EQ(out.Out,
            "{\"number\": 1, \"title\": \"Beispiel \\\"1\\\"\", \"variables\": 2}\n"
            "{\"number\": 2, \"title\": \"\", \"variables\": 3}\n");
}

// Every control character is escaped, so that a line never breaks and no code reaches a
// terminal; the rest of UTF-8 stands as it is.
TEST(JsonString, EscapesWhatJsonAndATerminalNeed) {
  const struct {
    std::string Text;
    std::string Json;
  } rows[] = {
      {"plain", "\"plain\""},
      {"\"\\", "\"\\\"\\\\\""},
      {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
      {std::string("\0\x01\x1B\x1F\x7F", 5), "\"\\u0000\\u0001\\u001b\\u001f\\u007f\""},
      {"äöü ☺", "\"äöü ☺\""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(JsonString(row.Text), row.Json) << row.Json;
    EXPECT_EQ(json::parse(JsonString(row.Text)), row.Text) << row.Json;
  }
}

}  // namespace
}  // namespace merko
