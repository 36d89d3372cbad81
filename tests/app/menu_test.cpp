/*
 * Feeds scripted keys to the menu and to the whole program and checks what they leave on the
 * screen, in the program state and on disk. Keys are queued first; menu passes then run until the
 * terminal throws ScriptEnd, so the checks see the screen as it stands while the menu waits for
 * its next key. Messages that are gone by then are caught in the OnWait callback, during the pause
 * that shows them. Task files are opened by bare name and end up in the temporary directory of the
 * fixture.
 */
#include "app/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "app/program.h"
#include "console/io_error.h"
#include "console/keys.h"
#include "store/task_file.h"
#include "store/task_record.h"
#include "support/scripted_terminal.h"
#include "support/table.h"
#include "support/temp_dir.h"

namespace merko {
namespace {

using testing::RowAttributes;
using testing::RowText;
using testing::ScriptedTerminal;
using testing::TempDir;

// This is 79 characters long, so comparisons with the 80-column status row append one blank.
const std::string kKeyLineOff =
    "F1-Hilf F2-Sav F3-Lad F4-reMov F5-Neu F6-Korr F7-Zeig F8-Rech F9-DR-AUS ESC:End";
// These 35 characters are expected in columns 23 to 57, which is why the tests below cut out
// exactly that range.
const std::string kRefusal = "Bitte zuerst eine Matrix eingeben !";

// Never ready, like no printer at all; runs OnStatus when it is asked.
class ProbePrinter final : public Printer {
 public:
  // May stay empty; a test sets it to look at the console at the moment the printer is asked.
  std::function<void()> OnStatus;
  std::uint8_t Status() override {
    if (OnStatus) OnStatus();
    return 0;
  }
  int Write(std::string_view) override { return DeviceWriteFault; }
  int Finish() override { return 0; }
  void Drop() override {}
};

// Members are built in the order of their declaration: the console needs the terminal, and the
// state needs console and printer. The directory comes first and is therefore destroyed last,
// after the state whose task file lies in it.
class MenuTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScriptedTerminal term;
  Console console{term};
  ProbePrinter printer;
  ProgramState state{console, printer};

  // Runs menu passes until the script is used up.
  void RunMenu() {
    // Only ScriptEnd leaves the loop; QuitRequested is not looked at, so after a confirmed end the
    // menu simply runs another pass. A test may queue more keys and call this again, and screen
    // and state go on from where they were.
    try {
      for (;;) MenuStep(console, state);
    } catch (const testing::ScriptEnd&) {
    }
  }
  std::string StatusRow() { return RowText(console.Model(), 25); }
};

TEST_F(MenuTest, KeyLineFillsColumnsOneToSeventyNineInStatusColours) {
  RunMenu();
  // With nothing queued, the first pass draws the key line and stops at its first read. Column 80
  // is blank but carries attribute 120 like the rest.
  EXPECT_EQ(StatusRow(), kKeyLineOff + " ");
  EXPECT_EQ(RowAttributes(console.Model(), 25), std::vector<std::uint8_t>(80, 120));
}

TEST_F(MenuTest, KeyLineShowsThePrinterState) {
  state.OutputChannel.BindToPrinter();
  RunMenu();
  // The row is plain ASCII, so byte offset 62 is column 63, where the F9 entry starts. AN is one
  // letter shorter than AUS and gets a second blank, which keeps ESC:End in its place.
  EXPECT_EQ(StatusRow().substr(62, 17), "F9-DR-AN  ESC:End");
}

TEST_F(MenuTest, SolveRefusesWithoutASystemInBothKeySets) {
  // The keys are wrapped in functions so that they are queued inside the loop, after OnWait is set
  // for that round.
  for (const auto& keys : {std::function<void()>([&] { term.Function(8); }),
                           std::function<void()>([&] { term.Type("r"); }),
                           std::function<void()>([&] { term.Type("R"); })}) {
    std::string during;
    term.OnWait = [&](const ScreenModel& m, int ms) {
      EXPECT_EQ(ms, 1500);
      // The message has to be read during the pause, because the key line is back in row 25 by the
      // time RunMenu returns.
      during = RowText(m, 25, 23, 57);
    };
    keys();
    RunMenu();
    EXPECT_EQ(during, kRefusal);
    EXPECT_EQ(StatusRow(), kKeyLineOff + " ");
  }
  // The terminal collects its waits over all rounds, so this is one pause for each of the three
  // keys.
  EXPECT_EQ(term.Waits().size(), 3u);
}

TEST_F(MenuTest, IgnoredKeysMakeNoSoundAndLeaveTheKeyLine) {
  // Digits, signs, a letter of the code page beyond ASCII, and the control keys of the line
  // editor and of the terminal: none is a command, and none leaves the menu waiting for a second
  // code (';' and '@' are the second codes of F1 and F6).
  term.Type("0159ayq\r ;@ä")
      .Key(keys::kCtrlA)
      .Key(keys::kCtrlD)
      .Key(keys::kCtrlF)
      .Key('\t')
      .Key(keys::kBackspace, keys::kScanBackspace)
      .Key(keys::kCtrlS)
      .Key(0x11)   // Ctrl-Q
      .Key(0x1C);  // Ctrl-backslash
  RunMenu();
  EXPECT_TRUE(term.Bells().empty());
  EXPECT_TRUE(term.Waits().empty());
  EXPECT_EQ(StatusRow(), kKeyLineOff + " ");
  // An empty queue shows that the menu really read these keys; otherwise the checks above would
  // also pass if it had stopped early.
  EXPECT_EQ(term.KeysLeft(), 0u);

  // The menu still waits for a first key: r is taken at once.
  std::string during;
  term.OnWait = [&](const ScreenModel& m, int) { during = RowText(m, 25, 23, 57); };
  term.Type("r");
  RunMenu();
  EXPECT_EQ(during, kRefusal);
}

TEST_F(MenuTest, EndQuestionNGoesOnAndJEnds) {
  std::string question;
  // Then runs between the two keys, when the question is on the screen and still unanswered.
  term.Escape().Then([&] { question = RowText(console.Model(), 25, 1, 79); }).Type("n");
  RunMenu();
  EXPECT_NE(question.find("Programm wirklich beenden ? (j/n) "), std::string::npos);
  EXPECT_FALSE(state.QuitRequested);
  // The same menu goes on after the n, this time with the letter e in place of Esc.
  term.Type("e").Type("j");
  RunMenu();
  EXPECT_TRUE(state.QuitRequested);
}

TEST_F(MenuTest, AfterAnExtendedKeyOnlyEscAndTheSecondCodesOfF1ToF9Count) {
  // F10 or an arrow key is taken as the first code 0; letters are then ignored, while the plain
  // characters with codes 59 to 67 act as F1 to F9 ('B', 66, as F8).
  struct Case {
    const char* Name;
    std::function<void()> Keys;
    // Without a system F8 is refused, so a refusal is the sign that Solve was started. In the
    // first case r would be refused too if it counted; the expected 1 shows that only the F8 after
    // it did.
    int WantRefusals;
  };
  const Case cases[] = {
      {"f10_then_letters_then_f8", [&] { term.Function(10).Type("hr").Function(8); }, 1},
      {"arrow_then_B_acts_as_f8", [&] { term.Key(0, 72).Type("B"); }, 1},
      {"f10_then_semicolon_acts_as_f1", [&] { term.Function(10).Type("r;"); }, 0},
      {"f10_then_escape_asks_for_the_end", [&] { term.Function(10).Escape().Type("n"); }, 0},
  };
  for (const Case& c : cases) {
    int refusals = 0;
    // Set anew in every round, since the callback holds a reference to that round's counter.
    term.OnWait = [&](const ScreenModel& m, int) {
      if (RowText(m, 25, 23, 57) == kRefusal) ++refusals;
    };
    c.Keys();
    RunMenu();
    EXPECT_EQ(refusals, c.WantRefusals) << c.Name;
    EXPECT_EQ(term.KeysLeft(), 0u) << c.Name;
    EXPECT_FALSE(state.QuitRequested) << c.Name;
  }
}

TEST_F(MenuTest, CommandsStartInTheWorkWindowWithTheNormalAttribute) {
  // The printer switch asks the printer first of all, so the probe sees the command's start.
  std::array<int, 4> window{};
  // The zeros differ from every expected value, so the test also fails if the printer is never
  // asked.
  std::uint8_t attribute = 0;
  int cursorColumn = 0, cursorRow = 0;
  printer.OnStatus = [&] {
    const ScreenModel& m = console.Model();
    window = {m.WindowLeft(), m.WindowTop(), m.WindowRight(), m.WindowBottom()};
    attribute = m.Attribute();
    cursorColumn = m.CursorColumn();
    cursorRow = m.CursorRow();
  };
  term.Type("d");
  RunMenu();
  // Left, top, right, bottom: the area inside the frame, 78 columns by 21 rows. The cursor
  // position checked below counts from the corner of this window, not of the screen.
  EXPECT_EQ(window, (std::array<int, 4>{2, 4, 79, 24}));
  EXPECT_EQ(attribute, 7);
  EXPECT_EQ(cursorColumn, 1);
  EXPECT_EQ(cursorRow, 1);
  // F9 with no printer attached: the message, and the printer stays off.
  EXPECT_FALSE(state.OutputChannel.PrinterOn());
  EXPECT_EQ(state.OutputChannel.OutputKind(), OutputKind::Screen);
  EXPECT_EQ(StatusRow(), kKeyLineOff + " ");
}

// Every key of the menu with the command it starts, a fresh program state with a system for each.
// The command is named by what it shows first: its question or message in the status line, or
// what it draws in the work window. "none" is a menu that still waits for a key.
class MenuKeys : public ::testing::Test {
 protected:
  TempDir dir;

  struct Run {
    ScriptedTerminal Term;
    Console Screen{Term};
    ProbePrinter Device;
    ProgramState State{Screen, Device};
  };

  // `keys` are parted by blanks, each F1 to F10, ESC, or characters typed.
  std::string StartedCommand(std::string_view keys) {
    Run run;
    // With a system of two variables Solve gets as far as its question; without one it would show
    // the refusal, which matches none of the signs below.
    run.State.CurrentMatrix[1][1] = ToReal6(13);
    run.State.VarCount = 2;
    PrepareTaskFile(run.State.TaskFile);
    for (std::size_t at = 0; at < keys.size();) {
      // For the last key find returns npos, which min caps at the length. "F10 ESC" gives F10 from
      // 0 to 3, then ESC from 4 to 7, and at becomes 8, which ends the loop.
      std::size_t end = std::min(keys.find(' ', at), keys.size());
      const std::string_view key = keys.substr(at, end - at);
      // A lone F has length 1 and is typed as a letter; only an F with something behind it is a
      // function key.
      if (key == "ESC") {
        run.Term.Escape();
      } else if (key.size() > 1 && key[0] == 'F') {
        run.Term.Function(std::stoi(std::string(key.substr(1))));
      } else {
        run.Term.Type(key);
      }
      at = end + 1;
    }
    std::string message;
    run.Term.OnWait = [&](const ScreenModel& m, int) {
      // Later messages are dropped, because the first one names the command.
      if (message.empty()) message = RowText(m, 25);
    };
    try {
      // One step is enough even for "F10 ESC", as ignored keys do not end it. A step that runs out
      // of keys throws, and the screen is then judged as it stands.
      MenuStep(run.Screen, run.State);
    } catch (const testing::ScriptEnd&) {
    }
    const ScreenModel& model = run.Screen.Model();
    // A message seen during a pause takes precedence, since row 25 may have been redrawn
    // afterwards.
    const std::string status = message.empty() ? RowText(model, 25) : message;
    const std::pair<const char*, const char*> statusSigns[] = {
        {"Save", " LGS speichern -> Bezeichnung: "},
        {"Load", "Die Datei MERKO.DAT der Extended-Version"},
        {"Delete", "Welche Aufgabe löschen ?"},
        {"New", "Wie viele Variable hat Ihr System ?"},
        {"Correct", "Änderung in  Zeile"},
        {"Solve", "Einzelschritt-Modus ? (j/n)"},
        {"Printer", "Drucker nicht bereit !"},
        {"End", "Programm wirklich beenden ? (j/n)"},
    };
    for (const auto& [command, sign] : statusSigns) {
      if (status.find(sign) != std::string::npos) return command;
    }
    // An unknown text is returned as it is, so that the failing comparison shows it. From here on
    // the key line is in place, and the command can only be told by the work window.
    if (status != kKeyLineOff + " ") return "status line: " + status;
    if (RowText(model, 4, 2, 79).find("MERKO - Algorithmus") != std::string::npos) return "Help";
    if (RowText(model, 5).find("Das lineare Gleichungssystem lautet:") != std::string::npos) {
      return "Show";
    }
    // Tells a key that is refused with a sound from one that is ignored in silence.
    if (!run.Term.Bells().empty()) return "a bell";
    return "none";
  }
};

TEST_F(MenuKeys, EveryLetterInBothCasesStartsItsCommandOrNothing) {
  // B gives "none" here although it acts as F8 after F10: each call starts with a fresh menu that
  // has not yet read a first code 0.
  const testing::TestCase<char, std::string> letters[] = {
      {'A', "none"},    {'B', "none"}, {'C', "none"},   {'D', "Printer"}, {'E', "End"},
      {'F', "none"},    {'G', "none"}, {'H', "Help"},   {'I', "none"},    {'J', "none"},
      {'K', "Correct"}, {'L', "Load"}, {'M', "Delete"}, {'N', "New"},     {'O', "none"},
      {'P', "none"},    {'Q', "none"}, {'R', "Solve"},  {'S', "Save"},    {'T', "none"},
      {'U', "none"},    {'V', "none"}, {'W', "none"},   {'X', "none"},    {'Y', "none"},
      {'Z', "Show"},
  };
  for (const auto& row : letters) {
    // The arithmetic yields an int; the cast is needed because a braced list in a range-for must
    // have a single element type.
    for (const char letter : {row.Input, static_cast<char>(row.Input - 'A' + 'a')}) {
      const testing::RowTrace trace(letter);
      EXPECT_EQ(StartedCommand(std::string(1, letter)), row.Output);
    }
  }
}

TEST_F(MenuKeys, EveryFunctionKeyAndEscStartsItsCommand) {
  const testing::TestCase<std::string, std::string> cases[] = {
      {"F1", "Help"},    {"F2", "Save"},    {"F3", "Load"},     {"F4", "Delete"},
      {"F5", "New"},     {"F6", "Correct"}, {"F7", "Show"},     {"F8", "Solve"},
      {"F9", "Printer"}, {"ESC", "End"},    {"F10 ESC", "End"}, {"F10", "none"},
  };
  for (const auto& row : cases) testing::ExpectResultMatches(StartedCommand(row.Input), row);
}

// The state after an F8: the current system as entered, the reduced copy in WorkMatrix.
class KeptSystemTest : public MenuTest {
 protected:
  // Row and column both enter the value: Filled(1) has 1 + 11 + 1 = 13 at [1][1], Filled(500) has
  // 512 and Filled(-300) has -288. A mix-up of the three matrices therefore shows at once.
  static Matrix Filled(long double base) {
    Matrix m{};
    for (int i = 0; i < kMatrixRows; ++i) {
      for (int j = 0; j < kMatrixColumns; ++j) m[i][j] = ToReal6(base + i * 11 + j);
    }
    return m;
  }
  void SetUp() override { Reset(); }
  void Reset() {
    state.CurrentMatrix = kEntered;
    state.WorkMatrix = kReduced;
    state.VarCount = 2;
  }
  void WriteTaskFile(std::uint8_t count) {
    // The record is encoded with 3 variables, then its first byte is replaced by the count. With 3
    // it stays loadable, with 10 it becomes the record that F3 refuses.
    TaskRecordBytes bytes = Encode(MakeTaskRecord(3, "Gespeichert", kStored));
    bytes[0] = count;
    // The temporary stream closes at the end of the statement, so the file is complete before
    // PrepareTaskFile opens it.
    std::ofstream(kTaskFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void ExpectKept() {
    EXPECT_EQ(state.CurrentMatrix, kEntered);
    EXPECT_EQ(state.VarCount, 2);
  }

  // Initialised during construction and so ready when SetUp calls Reset.
  const Matrix kEntered = Filled(1);
  const Matrix kReduced = Filled(500);
  const Matrix kStored = Filled(-300);
};

TEST_F(KeptSystemTest, AnF3ThatLoadsNothingKeepsTheCurrentSystem) {
  struct Case {
    const char* Name;
    std::function<void()> Make;
    std::function<void()> Keys;
  };
  const Case cases[] = {
      {"edition question answered J", [&] { WriteTaskFile(3); }, [&] { term.Type("j"); }},
      {"-1 at the prompt", [&] { WriteTaskFile(3); }, [&] { term.Type("n").Line("-1"); }},
      {"0 on the last page", [&] { WriteTaskFile(3); }, [&] { term.Type("n").Line("0"); }},
      {"a refused record", [&] { WriteTaskFile(10); }, [&] { term.Type("n").Line("1"); }},
      {"an empty task file", [] { std::ofstream(kTaskFileName, std::ios::binary); },
       [&] { term.Type("n"); }},
      {"a task file that cannot be opened",
       [] { std::filesystem::create_directory(kTaskFileName); }, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Removes the previous case's file or empty directory and does nothing if there is none. The
    // file is then made and prepared again, so that F3 works on this case's file.
    std::filesystem::remove(kTaskFileName);
    c.Make();
    PrepareTaskFile(state.TaskFile);
    // Keeps a case that did change the system from failing the ones after it.
    Reset();
    term.Function(3);
    c.Keys();
    RunMenu();
    // No key may be left over, which shows that the dialogue went as far as the case describes.
    EXPECT_EQ(term.KeysLeft(), 0u);
    ExpectKept();
  }
}

TEST_F(KeptSystemTest, AnF3ThatLoadsMakesTheTaskTheCurrentSystem) {
  WriteTaskFile(3);
  PrepareTaskFile(state.TaskFile);
  term.Function(3).Type("n").Line("1");
  RunMenu();
  EXPECT_EQ(state.CurrentMatrix, kStored);
  EXPECT_EQ(state.VarCount, 3);
}

TEST_F(KeptSystemTest, AnF5AnsweredZeroOrOneKeepsTheCurrentSystemBehindABlankWorkArea) {
  for (const char* answer : {"0", "1"}) {
    SCOPED_TRACE(answer);
    Reset();
    console.SetWindow(2, 4, 79, 24);
    // Something must stand in the work window first, or the blank rows below would prove nothing.
    console.Put("something shown");
    term.Function(5).Line(answer);
    RunMenu();
    ExpectKept();
    for (int row = 4; row <= 24; ++row) {
      EXPECT_EQ(RowText(console.Model(), row, 2, 79), std::string(78, ' ')) << "row " << row;
    }
  }
  // F7 shows the kept system: its first element stands in its field.
  term.Function(7);
  RunMenu();
  EXPECT_EQ(RowText(console.Model(), 9, 10, 15), " 13.00");
}

TEST_F(KeptSystemTest, AnF5WithANewSystemReplacesTheCurrentOne) {
  term.Function(5).Line("2");
  // Two rows of two coefficients and a right-hand side, entered row by row: 1 goes to [1][1], 4 to
  // [2][1] and 6 to [2][3]. The old value at [3][3] was 1 + 33 + 3 = 37, so a zero there means it
  // was cleared.
  for (const char* value : {"1", "2", "3", "4", "5", "6"}) term.Line(value);
  RunMenu();
  EXPECT_EQ(state.VarCount, 2);
  EXPECT_EQ(state.CurrentMatrix[1][1], ToReal6(1));
  EXPECT_EQ(state.CurrentMatrix[2][3], ToReal6(6));
  EXPECT_EQ(state.CurrentMatrix[3][3], Real6{}) << "the rows outside the system are cleared";
}

// RunProgram gets only console and printer, so its state shows through screen and files alone.
// Each script must confirm the end, because nothing here catches ScriptEnd.
class ProgramTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScriptedTerminal term;
  Console console{term};
  NoPrinter printer;
};

TEST_F(ProgramTest, StartsWithFrameAndKeyLineAndCreatesAnEmptyTaskFile) {
  std::string title, keys;
  // Runs at the first key read, with the start screen complete; after RunProgram returns the
  // screen has been cleared.
  term.Then([&] {
    title = RowText(console.Model(), 2, 2, 60);
    keys = RowText(console.Model(), 25);
  });
  term.Escape().Type("j");
  EXPECT_EQ(RunProgram(console, printer), 0);
  EXPECT_EQ(title, "MERKO " MERKO_VERSION "          Lineare Algebra - MERKOscher Algorithmus");
  EXPECT_EQ(keys, kKeyLineOff + " ");
  EXPECT_TRUE(term.NumLockEnabled());
  EXPECT_EQ(dir.Listing(), "MERKO.DAT");
  EXPECT_EQ(std::filesystem::file_size(dir.Path() / "MERKO.DAT"), 0u);
  // The end clears the whole screen in the start-up attribute.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowText(console.Model(), row), std::string(80, ' '));
    EXPECT_EQ(RowAttributes(console.Model(), row), std::vector<std::uint8_t>(80, 7));
  }
}

TEST_F(ProgramTest, LeavesAnExistingTaskFileOfAnySpellingUntouched) {
  const std::string bytes(694 * 2 + 5, '\x42');
  std::ofstream("merko.dat", std::ios::binary) << bytes;
  term.Escape().Type("J");
  EXPECT_EQ(RunProgram(console, printer), 0);
  // The lower-case file must remain the only entry: no MERKO.DAT may appear beside it.
  EXPECT_EQ(dir.Listing(), "merko.dat");
  std::ifstream in("merko.dat", std::ios::binary);
  std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(read, bytes);
}

TEST_F(ProgramTest, ATaskFileThatCannotBeOpenedIsNotReplaced) {
  // A directory of that name cannot be opened as a file, yet the program is expected to run and to
  // end normally.
  std::filesystem::create_directory("MERKO.DAT");
  term.Escape().Type("j");
  EXPECT_EQ(RunProgram(console, printer), 0);
  EXPECT_TRUE(std::filesystem::is_directory("MERKO.DAT"));
}

}  // namespace
}  // namespace merko
