// The text reader as --import and --solve drive it: piece by piece, each system handed over as
// soon as its last equation has come, and a text that is no text given up at once.

#include "store/task_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "store/task_record.h"

namespace merko {
namespace {

struct Read {
  std::vector<std::string> Systems;  // title and line of each, in order
  std::vector<std::string> Errors;   // line and message of each
  bool operator==(const Read&) const = default;
};

// Feeds `text` in pieces of `piece` bytes.
Read InPieces(std::string_view text, std::size_t piece) {
  Read read;
  TaskTextReader reader(
      [&](const TextTask& task) {
        read.Systems.push_back(TitleOf(task.Record) + "@" + std::to_string(task.Line));
      },
      [&](const TextError& error) {
        read.Errors.push_back(std::to_string(error.Line) + ": " + error.Message);
      });
  for (std::size_t at = 0; at < text.size(); at += piece) {
    if (!reader.Feed(text.substr(at, piece))) return read;
  }
  reader.Finish();
  return read;
}

// Wherever the pieces are cut, in a CR LF, in the byte order mark, in a character of the title,
// in a long line, the text reads as it reads whole.
TEST(TaskTextReader, ReadsTheSameInPiecesOfAnySize) {
  const std::string text =
      "\xEF\xBB\xBFTitel: Übung ═\r\n1;2;3\r\n4;5;6\r\n\r\nTitel: b\n1;x;3\n\n" +
      std::string("# ") + std::string(70000, '-') +
      "\nTitel: c\n1;1;1;1\n2;2;2;2\n3;3;3;3\n4;4;4;4\n";
  const Read whole = InPieces(text, text.size());
  EXPECT_EQ(whole.Systems, (std::vector<std::string>{"\x9A"
                                                     "bung \xCD@1",
                                                     "c@9"}));
  EXPECT_EQ(whole.Errors,
            (std::vector<std::string>{"6: Wert 2 ist keine Zahl (value 2 is not a number)",
                                      "8: Zeile länger als 64 KiB (the line is longer than 64 KiB)",
                                      "13: Gleichung zu viel: das System hat 3 Variable, also 3 "
                                      "Gleichungen (one equation too many: the system has 3 "
                                      "variables, so 3 equations)"}));
  for (std::size_t piece : {1, 2, 3, 5, 7, 64, 4096, 65536}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(InPieces(text, piece), whole);
  }
}

// The system is there before the blank line or the end of the text: a pipe's writer that waits
// for the answer gets it.
TEST(TaskTextReader, HandsOverASystemAtItsLastEquation) {
  int systems = 0;
  TaskTextReader reader([&](const TextTask&) { ++systems; }, [](const TextError&) {});
  EXPECT_TRUE(reader.Feed("Titel: x\n1;2;3\n4;5;"));
  EXPECT_EQ(systems, 0);
  EXPECT_TRUE(reader.Feed("6\n"));
  EXPECT_EQ(systems, 1);
}

// A NUL byte or a byte that is no UTF-8 ends the reading where it stands: the system begun is not
// handed over, nothing later is looked at, and the end of the text adds nothing.
TEST(TaskTextReader, GivesUpATextThatIsNoText) {
  for (const std::string& bad : {std::string(1, '\0'), std::string("\xFF"), std::string("\xC0\xAF"),
                                 std::string("\xF4\x90\x80\x80")}) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    std::vector<std::string> errors;
    int systems = 0;
    TaskTextReader reader([&](const TextTask&) { ++systems; },
                          [&](const TextError& e) { errors.push_back(std::to_string(e.Line)); });
    EXPECT_TRUE(reader.Feed("Titel: a\n1;2;3\n4;5;6\n\nTitel: b\n1;2;3\n"));
    EXPECT_FALSE(reader.Feed("4" + bad + ";5;6\n\nTitel: c\n1;2;3\n4;5;6\n"));
    EXPECT_FALSE(reader.Feed("Titel: d\n1;2;3\n4;5;6\n"));
    reader.Finish();
    EXPECT_EQ(systems, 1);
    EXPECT_EQ(errors, std::vector<std::string>{"7"});
  }
}

// One text as the reader takes it: the systems (title and line) and the errors (line and
// message) it gives.
struct TextCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Systems;
  std::vector<std::string> Errors;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.Name; }

class TaskTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TaskTextTable, GivesItsSystemsAndErrors) {
  const TextCase& c = GetParam();
  const Read read = InPieces(c.Text, c.Text.size() + 1);
  EXPECT_EQ(read.Systems, c.Systems);
  EXPECT_EQ(read.Errors, c.Errors);
}

const std::string kAfterTitle = "Titel: a\n1;2;3\n4;5;6\n";
const std::string kSeparatorHint = "; Werte werden mit ; getrennt (values are separated by ;)";
const std::string kOneValueFirst =
    "1 Wert: eine Gleichung hat 2 bis 9 Koeffizienten und die rechte Seite, getrennt durch ; (1 "
    "value: an equation has 2 to 9 coefficients and the right-hand side, separated by ;)";

INSTANTIATE_TEST_SUITE_P(
    Forgiving, TaskTextTable,
    ::testing::Values(
        // A system without a title begins with its first equation, at the start of the text or
        // after a blank line, and its line is that equation's.
        TextCase{"UntitledAtTheStart", "1;2;3\n4;5;6\n", {"@1"}, {}},
        TextCase{"UntitledAfterComments", "# Blatt 1\n\n# a\n1;2;3\n4;5;6\n", {"@4"}, {}},
        TextCase{"UntitledAfterATitledOne",
                 kAfterTitle + "\n1;2;3;4\n1;1;1;1\n2;2;2;2\n",
                 {"a@1", "@5"},
                 {}},
        // A title right after a complete system begins the next one: exports joined with cat,
        // and systems written one after another.
        TextCase{"TitleRightAfterASystem",
                 kAfterTitle + "Titel: b\n1;2;3\n4;5;6\nTitel: c\n1;2;3\n4;5;6\n",
                 {"a@1", "b@4", "c@7"},
                 {}},
        TextCase{"TitleRightAfterAnUntitledOne",
                 "1;2;3\n4;5;6\nTitel: b\n1;2;3\n4;5;6\n",
                 {"@1", "b@3"},
                 {}},
        TextCase{"TabsAsBlanks",
                 "Titel:\tt\n\t1\t;\t2\t;3\t# x\n4\t000,5;5;6\n\t\n1;2;3\n4;5;6\n",
                 {"t@1", "@5"},
                 {}},
        // Values right after a complete system are one equation too many, not a system of their
        // own: a blank line keeps a mistyped system from passing as two.
        TextCase{"EquationRightAfterAnUntitledOne",
                 "1;2;3\n4;5;6\n7;8;9\n1;2;3\n\n1;2;3\n4;5;6\n",
                 {"@1", "@6"},
                 {"3: Gleichung zu viel: das System hat 2 Variable, also 2 Gleichungen (one "
                  "equation too many: the system has 2 variables, so 2 equations)"}},
        // A title that ends an unfinished system is where that system's error is; it begins the
        // next system all the same, and is the line of its own error too when it has one.
        TextCase{"TitleEndsAnUnfinishedSystem",
                 "Titel: a\n1;2;3\nTitel: b\n1;2;3\n4;5;6\n",
                 {"b@3"},
                 {"3: Gleichung 2 von 2 fehlt (equation 2 of 2 is missing)"}},
        TextCase{"TitleEndsASystemWithoutEquations",
                 "Titel: a\nTitel: b\n1;2;3\n4;5;6\n",
                 {"b@2"},
                 {"2: Aufgabe ohne Gleichung (a system without equations)"}},
        TextCase{
            "TwoErrorsAtOneTitle",
            "1;2;3\nTitel: " + std::string(33, 'x') + "\n1;2;3\n4;5;6\nTitel: c\n1;2;3\n4;5;6\n",
            {"c@5"},
            {"2: Gleichung 2 von 2 fehlt (equation 2 of 2 is missing)",
             "2: Titel hat 33 Zeichen, höchstens 32 (the title has 33 characters, at most 32)"}},
        // After an error its system is passed over up to a blank line or a title; an untitled
        // system after the blank line is read.
        TextCase{"AfterAnErrorUpToTheBlankLine",
                 "1;x;3\n4;5;6\n7;8;9\n\n1;2;3\n4;5;6\n",
                 {"@5"},
                 {"1: Wert 2 ist keine Zahl (value 2 is not a number)"}},
        // A missing value is called so, wherever it stands; blanks and tabs alone are none.
        TextCase{
            "TrailingSeparator", "1;2;3;\n4;5;6;\n", {}, {"1: Wert 4 fehlt (value 4 is missing)"}},
        TextCase{
            "EmptyValue", "Titel: a\n1;2;3\n4;;6\n", {}, {"3: Wert 2 fehlt (value 2 is missing)"}},
        TextCase{"BlankValue", "1; \t ;3\n4;5;6\n", {}, {"1: Wert 2 fehlt (value 2 is missing)"}},
        TextCase{"ValueBeforeAComment",
                 "1;2;  # Kommentar\n",
                 {},
                 {"1: Wert 3 fehlt (value 3 is missing)"}},
        // A line of one value, where three at least are wanted, gets the hint at the separator:
        // as the first line of a system and as a later one, with blanks or tabs between.
        TextCase{"BlanksForSeparatorsFirstLine",
                 "2 1 3\n1 3 5\n",
                 {},
                 {"1: " + kOneValueFirst + kSeparatorHint}},
        TextCase{"TabsForSeparatorsAfterATitle",
                 "Titel: a\n2\t1\t3\n",
                 {},
                 {"2: " + kOneValueFirst + kSeparatorHint}},
        TextCase{"OneValueInALaterLine",
                 "1;2;3\n4 5 6\n",
                 {},
                 {"2: 1 Wert statt 3 (1 value instead of 3)" + kSeparatorHint}},
        TextCase{"AWordAsTheFirstLine",
                 "Beispiel\n1;2;3\n4;5;6\n",
                 {},
                 {"1: " + kOneValueFirst + kSeparatorHint}},
        // Two values are no blanks for separators: no hint.
        TextCase{"TwoValues",
                 "1;2\n",
                 {},
                 {"1: 2 Werte: eine Gleichung hat 2 bis 9 Koeffizienten und die rechte Seite, "
                  "getrennt durch ; (2 values: an equation has 2 to 9 coefficients and the "
                  "right-hand side, separated by ;)"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// One text and every message the reader gives for it, each on its line.
struct TextMessage {
  const char* Name;
  std::string Text;
  std::string Errors;  // "LINE: message\n" each
};

void PrintTo(const TextMessage& c, std::ostream* out) { *out << c.Name; }

const std::string kGood = "Titel: gut\n1; 2; 3\n4; 5; 6\n";
const std::string kTooLong = std::string(33, 'x');

class TextMessageTest : public ::testing::TestWithParam<TextMessage> {};

TEST_P(TextMessageTest, SaysWhatIsWrongOnWhichLine) {
  const TextMessage& c = GetParam();
  std::string errors;
  for (const TextError& error : ReadTaskText(c.Text).Errors) {
    errors += std::to_string(error.Line) + ": " + error.Message + "\n";
  }
  EXPECT_EQ(errors, c.Errors);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextMessageTest,
    ::testing::Values(
        TextMessage{
            "TitleTooLong", "Titel: " + kTooLong + "\n1;2;3\n4;5;6\n",
            "1: Titel hat 33 Zeichen, höchstens 32 (the title has 33 characters, at most 32)\n"},
        TextMessage{
            "TitleTooLongWithUmlauts", "\n\nTitel: " + std::string(30, 'x') + "äöü\n",
            "3: Titel hat 33 Zeichen, höchstens 32 (the title has 33 characters, at most 32)\n"},
        TextMessage{"EuroSign", "Titel: 5 €\n1;2;3\n4;5;6\n",
                    "1: Zeichen U+20AC im Titel gibt es in Codepage 437 nicht (character U+20AC of "
                    "the title is not in code page 437)\n"},
        TextMessage{"TabInTitle", "Titel: a\tb\n1;2;3\n4;5;6\n",
                    "1: Zeichen U+0009 im Titel gibt es in Codepage 437 nicht (character U+0009 of "
                    "the title is not in code page 437)\n"},
        // Bytes that are no UTF-8, or a NUL byte, make the whole text no text: nothing after them
        // is read, not even a system of its own.
        TextMessage{"NulByte", kGood + "\nTitel: y\n1;2;3\n4;5" + std::string(1, '\0') + ";6\n",
                    "7: keine Textdatei (not a text file)\n"},
        TextMessage{"SurrogateInComment", "# \xED\xA0\x80\n" + kGood,
                    "1: keine Textdatei (not a text file)\n"},
        TextMessage{"CharacterCutOffAtTheEnd", kGood + "# \xC3",
                    "4: keine Textdatei (not a text file)\n"},
        // A line past 64 KiB is an error, whatever it holds, and its system is passed over; the
        // next system is read. One of exactly 64 KiB, before its CR LF, is read.
        TextMessage{"LineTooLong",
                    "Titel: x\n1;2;3" + std::string(64 * 1024 - 4, ' ') + "\n4;5;6\n\n" + kGood +
                        "\n# " + std::string(64 * 1024 - 2, '-') + "\r\n\nTitel: y\n1;2;3\n4;5\n",
                    "2: Zeile länger als 64 KiB (the line is longer than 64 KiB)\n"
                    "13: 2 Werte statt 3 (2 values instead of 3)\n"},
        // Only "Titel:" at the very start of a line is a title; else the line is an equation.
        TextMessage{"TitleIndented", " Titel: x\n1;2;3\n4;5;6\n",
                    "1: " + kOneValueFirst + kSeparatorHint + "\n"},
        TextMessage{"OneVariable", "Titel: x\n1; 2\n",
                    "2: 2 Werte: eine Gleichung hat 2 bis 9 Koeffizienten und die rechte Seite, "
                    "getrennt durch ; (2 values: an equation has 2 to 9 coefficients and the "
                    "right-hand side, separated by ;)\n"},
        TextMessage{"TenVariables", "Titel: x\n1;2;3;4;5;6;7;8;9;10;11\n",
                    "2: 11 Werte: eine Gleichung hat 2 bis 9 Koeffizienten und die rechte Seite, "
                    "getrennt durch ; (11 values: an equation has 2 to 9 coefficients and the "
                    "right-hand side, separated by ;)\n"},
        TextMessage{"BlanksForSeparators", "Titel: x\n1 2 3\n4 5 6\n",
                    "2: " + kOneValueFirst + kSeparatorHint + "\n"},
        TextMessage{"ValueMissing", "Titel: x\n1;2;3\n4;5\n",
                    "3: 2 Werte statt 3 (2 values instead of 3)\n"},
        TextMessage{"ValueTooMany", "Titel: x\n1;2;3\n# Kommentar\n4;5;6;7\n",
                    "4: 4 Werte statt 3 (4 values instead of 3)\n"},
        TextMessage{"NotANumber", "Titel: x\n1;2;3\n4;5x;6\n",
                    "3: Wert 2 ist keine Zahl (value 2 is not a number)\n"},
        TextMessage{"EmptyValue", "Titel: x\n1;;3\n4;5;6\n",
                    "2: Wert 2 fehlt (value 2 is missing)\n"},
        TextMessage{"SecondComma", "Titel: x\n1;2,5,1;3\n4;5;6\n",
                    "2: Wert 2 ist keine Zahl (value 2 is not a number)\n"},
        TextMessage{"OutOfRange", "Titel: x\n1;2;3\n4;5;1,8E38\n",
                    "3: Wert 3 überschreitet den Zahlenbereich (value 3 is out of range)\n"},
        TextMessage{"BeyondExtended", "Titel: x\n1;2;3\n-1E5000;5;6\n",
                    "3: Wert 1 ist keine Zahl (value 1 is not a number)\n"},
        TextMessage{"EquationMissingAtEnd", "Titel: x\n1;2;3;4\n1;2;3;4\n",
                    "3: Gleichung 3 von 3 fehlt (equation 3 of 3 is missing)\n"},
        TextMessage{"EquationMissingBeforeBlank", "Titel: x\n1;2;3\n\n" + kGood,
                    "3: Gleichung 2 von 2 fehlt (equation 2 of 2 is missing)\n"},
        TextMessage{"NoEquation", "Titel: x\n# nichts\n\n" + kGood,
                    "3: Aufgabe ohne Gleichung (a system without equations)\n"},
        TextMessage{"EquationTooMany", "Titel: x\n1;2;3\n4;5;6\n7;8;9\n",
                    "4: Gleichung zu viel: das System hat 2 Variable, also 2 Gleichungen (one "
                    "equation too many: the system has 2 variables, so 2 equations)\n"},
        TextMessage{"TitleBeforeTheLastEquation", "Titel: x\n1;2;3\n" + kGood,
                    "3: Gleichung 2 von 2 fehlt (equation 2 of 2 is missing)\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace merko
