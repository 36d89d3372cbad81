/*
 * Checks the decision whether a terminal can show the program's screen, and what follows from it:
 * colour or reverse video, the line printed on a refusal, and the request to enlarge the window.
 * Most tests feed hand-written capabilities, names and sizes to functions whose results depend on
 * their arguments alone. The last group instead sets TERM and lets NcursesTerminal look the type
 * up in the real terminal database. Since the environment belongs to the whole process, that test
 * puts TERM back before it judges the result.
 */
#include "platform/terminal_fitness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "platform/ncurses_terminal.h"

namespace merko {
namespace {

// One terminal and the two answers expected for it. Name also becomes part of the generated test's
// name, so it must be unique in its table and consist of letters and digits.
struct FitnessCase {
  const char* Name;
  TerminalCapabilities Capabilities;
  TerminalLack Lack;
  bool Colour;
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages
// instead of the bytes of the struct.
void PrintTo(const FitnessCase& c, std::ostream* out) { *out << c.Name; }

class TerminalFitness : public ::testing::TestWithParam<FitnessCase> {};

// The lacks are ranked: a missing description comes before missing cursor addressing, and that
// before colours, so "Dumb", which lacks the last two, reports the cursor. Colour needs both the
// setting codes and at least 8 colours; with fewer, reverse video is enough to avoid a lack. The
// two answers are independent: "NoCursorAddressing" is refused although it could draw in colour.
TEST_P(TerminalFitness, NamesTheFirstLack) {
  const FitnessCase& c = GetParam();
  EXPECT_EQ(LackOf(c.Capabilities), c.Lack);
  EXPECT_EQ(DrawsInColour(c.Capabilities), c.Colour);
}

// Known, cup, setaf+setab, colors, rev.
INSTANTIATE_TEST_SUITE_P(
    Capabilities, TerminalFitness,
    ::testing::Values(
        FitnessCase{"Xterm", {true, true, true, 256, true}, TerminalLack::Nothing, true},
        FitnessCase{"EightColours", {true, true, true, 8, false}, TerminalLack::Nothing, true},
        FitnessCase{
            "MonochromeWithReverse", {true, true, false, 0, true}, TerminalLack::Nothing, false},
        FitnessCase{
            "SevenColoursWithReverse", {true, true, true, 7, true}, TerminalLack::Nothing, false},
        FitnessCase{"SevenColoursOnly", {true, true, true, 7, false}, TerminalLack::Colours, false},
        FitnessCase{
            "ColourCountWithoutCodes", {true, true, false, 8, false}, TerminalLack::Colours, false},
        FitnessCase{"NothingToSetTheStatusLineApart",
                    {true, true, false, 0, false},
                    TerminalLack::Colours,
                    false},
        FitnessCase{"NoCursorAddressing",
                    {true, false, true, 256, true},
                    TerminalLack::CursorAddressing,
                    true},
        FitnessCase{"Dumb", {true, false, false, 0, false}, TerminalLack::CursorAddressing, false},
        FitnessCase{"Unknown", {}, TerminalLack::Description, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// NO_COLOR, set and not empty, draws as on a terminal without colours, where that can set the
// status line apart.
TEST(NoColour, DrawsInReverseVideoWhereTheTerminalHasIt) {
  struct Case {
    const char* Name;
    TerminalCapabilities Capabilities;
    // The variable's value as getenv would give it: null when unset, which is treated like the
    // empty text.
    const char* NoColour;
    bool Colours;
  };
  const TerminalCapabilities xterm = {true, true, true, 256, true};
  // Without reverse video, colours are all that sets the status line apart, so here they stay on
  // even when NO_COLOR is set.
  const TerminalCapabilities colourOnly = {true, true, true, 8, false};
  const TerminalCapabilities vt100 = {true, true, false, 0, true};
  for (const Case& c : {Case{"unset", xterm, nullptr, true}, Case{"empty", xterm, "", true},
                        Case{"set", xterm, "1", false}, Case{"any value", xterm, "no", false},
                        Case{"without reverse video", colourOnly, "1", true},
                        Case{"without colours", vt100, nullptr, false}}) {
    EXPECT_EQ(UsesColours(c.Capabilities, c.NoColour), c.Colours) << c.Name;
  }
}

struct RefusalCase {
  const char* Name;
  // A std::string, not a pointer like the other texts, because one row has a zero byte inside the
  // name.
  std::string Terminal;
  TerminalLack Lack;
  const char* Line;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.Name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// The expected text includes the final line break. An empty name gets a wording of its own, since
// there is nothing to quote.
TEST_P(Refusal, IsOneLineNamingTheTerminal) {
  const RefusalCase& c = GetParam();
  EXPECT_EQ(RefusalLine(c.Terminal, c.Lack), c.Line);
}

// In the last row the length 13 is given explicitly, as a plain literal would end at the zero
// byte. Each unprintable byte, and the quote that would close the name early, turns into one
// question mark, so 13 bytes go in and 13 characters come out.
INSTANTIATE_TEST_SUITE_P(
    Lines, Refusal,
    ::testing::Values(
        RefusalCase{"Unknown", "vt999", TerminalLack::Description,
                    "merko: Terminal \"vt999\" ist unbekannt (not in the terminal database)\n"},
        RefusalCase{"Unset", "", TerminalLack::Description,
                    "merko: TERM ist nicht gesetzt (TERM is not set)\n"},
        RefusalCase{"NoCursor", "dumb", TerminalLack::CursorAddressing,
                    "merko: Terminal \"dumb\" kann den Cursor nicht setzen (has no cursor "
                    "addressing)\n"},
        RefusalCase{"NoColours", "vt52", TerminalLack::Colours,
                    "merko: Terminal \"vt52\" hat zu wenig Farben für die Statuszeile (too few "
                    "colours to tell the status line from the work area)\n"},
        // Whatever TERM holds, no byte of it reaches the terminal as a control code, and the
        // line stays one line.
        RefusalCase{"HostileName", std::string("a\x1b]0;x\a\n\"\x9b\xff\0z", 13),
                    TerminalLack::Description,
                    "merko: Terminal \"a?]0;x?????\?z\" ist unbekannt (not in the terminal "
                    "database)\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Width and Height are the terminal's present size, 0 when unknown. An empty Request means that
// nothing is to be sent.
struct ResizeCase {
  const char* Name;
  const char* Terminal;
  int Width;
  int Height;
  const char* Request;
};

void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.Name; }

class Resize : public ::testing::TestWithParam<ResizeCase> {};

// Each dimension is the larger of the present one and the 80 by 25 needed, so the window never
// shrinks: 79 by 40 asks for 80 by 40. The sequence names the rows before the columns, the reverse
// of the argument order.
TEST_P(Resize, AsksAnXtermForAtLeastTheScreen) {
  const ResizeCase& c = GetParam();
  EXPECT_EQ(ResizeRequest(c.Terminal, c.Width, c.Height), c.Request);
}

// The name must be "xterm" itself or go on with a hyphen. "xtermish" does not qualify, nor does a
// multiplexer's name that merely contains xterm.
INSTANTIATE_TEST_SUITE_P(
    Requests, Resize,
    ::testing::Values(ResizeCase{"OneRowShort", "xterm-256color", 80, 24, "\x1b[8;25;80t"},
                      ResizeCase{"PlainXterm", "xterm", 80, 24, "\x1b[8;25;80t"},
                      ResizeCase{"LargeEnough", "xterm-256color", 80, 25, ""},
                      ResizeCase{"Larger", "xterm", 132, 50, ""},
                      ResizeCase{"WiderKeepsItsWidth", "xterm", 120, 24, "\x1b[8;25;120t"},
                      ResizeCase{"TallerKeepsItsHeight", "xterm", 79, 40, "\x1b[8;40;80t"},
                      ResizeCase{"SizeUnknown", "xterm", 0, 0, "\x1b[8;25;80t"},
                      ResizeCase{"NotAnXterm", "linux", 80, 24, ""},
                      ResizeCase{"MultiplexerInsideAnXterm", "screen.xterm-256color", 80, 24, ""},
                      ResizeCase{"OnlyANameLikeXterm", "xtermish", 80, 24, ""},
                      ResizeCase{"Unset", "", 80, 24, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// The real terminal database: the terminals people use are taken, the ones that cannot show the
// screen refused for what they lack.
struct DatabaseCase {
  const char* Term;
  bool Refused;
};

void PrintTo(const DatabaseCase& c, std::ostream* out) { *out << c.Term; }

class TerminalDatabase : public ::testing::TestWithParam<DatabaseCase> {};

TEST_P(TerminalDatabase, DecidesFromTheDescription) {
  const DatabaseCase& c = GetParam();
  const char* before = std::getenv("TERM");
  // Copied before setenv, which may invalidate the pointer from getenv. The optional keeps an
  // unset TERM apart from an empty one, so that it can be unset again afterwards.
  const std::optional<std::string> saved =
      before == nullptr ? std::nullopt : std::optional<std::string>(before);
  setenv("TERM", c.Term, 1);
  // A static call: no terminal is constructed, which matters because a process may construct only
  // one.
  const std::optional<std::string> refusal = NcursesTerminal::Refusal();
  if (saved) {
    setenv("TERM", saved->c_str(), 1);
  } else {
    unsetenv("TERM");
  }
  // On a mismatch the refusal text is shown, which names what the terminal was found to lack.
  EXPECT_EQ(refusal.has_value(), c.Refused) << refusal.value_or("");
}

// The accepted rows depend on the terminal descriptions installed on the machine; a type without
// one is refused like the made-up last name.
INSTANTIATE_TEST_SUITE_P(
    Types, TerminalDatabase,
    ::testing::Values(DatabaseCase{"xterm-256color", false}, DatabaseCase{"xterm", false},
                      DatabaseCase{"xterm-mono", false}, DatabaseCase{"linux", false},
                      DatabaseCase{"screen", false}, DatabaseCase{"tmux-256color", false},
                      DatabaseCase{"vt100", false}, DatabaseCase{"vt220", false},
                      DatabaseCase{"ansi", false}, DatabaseCase{"dumb", true},
                      DatabaseCase{"vt52", true}, DatabaseCase{"merko-no-such-terminal", true}),
    [](const auto& info) {
      std::string name;
      // Test names may not contain a hyphen, so "xterm-256color" becomes "xterm_256color". Two
      // types that differ only in such a character would collide. The cast is needed because
      // isalnum is undefined for negative char values.
      for (char c : std::string(info.param.Term))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace merko
