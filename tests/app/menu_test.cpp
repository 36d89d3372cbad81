#include "app/menu.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

#include "app/program.h"
#include "console/io_error.h"
#include "store/task_file.h"
#include "store/task_record.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace merko {
namespace {

using testing::RowAttributes;
using testing::RowText;
using testing::ScriptedTerminal;
using testing::TempDir;

const std::string kKeyLineOff =
    "F1-Hilf F2-Sav F3-Lad F4-reMov F5-Neu F6-Korr F7-Zeig F8-Rech F9-DR-AUS ESC:End";
const std::string kRefusal = "Bitte zuerst eine Matrix eingeben !";

// Never ready, like no printer at all; runs OnStatus when it is asked.
class ProbePrinter final : public Printer {
 public:
  std::function<void()> OnStatus;
  std::uint8_t Status() override {
    if (OnStatus) OnStatus();
    return 0;
  }
  int Write(std::string_view) override { return DeviceWriteFault; }
  int Finish() override { return 0; }
  void Drop() override {}
};

class MenuTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScriptedTerminal term;
  Console console{term};
  ProbePrinter printer;
  ProgramState state{console, printer};

  // Runs menu passes until the script is used up.
  void RunMenu() {
    try {
      for (;;) MenuStep(console, state);
    } catch (const testing::ScriptEnd&) {
    }
  }
  std::string StatusRow() { return RowText(console.Model(), 25); }
};

TEST_F(MenuTest, KeyLineFillsColumnsOneToSeventyNineInStatusColours) {
  RunMenu();
  EXPECT_EQ(StatusRow(), kKeyLineOff + " ");
  EXPECT_EQ(RowAttributes(console.Model(), 25), std::vector<std::uint8_t>(80, 120));
}

TEST_F(MenuTest, KeyLineShowsThePrinterState) {
  state.OutputChannel.BindToPrinter();
  RunMenu();
  EXPECT_EQ(StatusRow().substr(62, 17), "F9-DR-AN  ESC:End");
}

TEST_F(MenuTest, SolveRefusesWithoutASystemInBothKeySets) {
  for (const auto& keys : {std::function<void()>([&] { term.Function(8); }),
                           std::function<void()>([&] { term.Type("r"); }),
                           std::function<void()>([&] { term.Type("R"); })}) {
    std::string during;
    term.OnWait = [&](const ScreenModel& m, int ms) {
      EXPECT_EQ(ms, 1500);
      during = RowText(m, 25, 23, 57);
    };
    keys();
    RunMenu();
    EXPECT_EQ(during, kRefusal);
    EXPECT_EQ(StatusRow(), kKeyLineOff + " ");
  }
  EXPECT_EQ(term.Waits().size(), 3u);
}

TEST_F(MenuTest, IgnoredKeysMakeNoSoundAndLeaveTheKeyLine) {
  term.Type("1ayq\r ;").Key(9).Key(8);
  RunMenu();
  EXPECT_TRUE(term.Bells().empty());
  EXPECT_TRUE(term.Waits().empty());
  EXPECT_EQ(StatusRow(), kKeyLineOff + " ");
  EXPECT_EQ(term.KeysLeft(), 0u);
}

TEST_F(MenuTest, EndQuestionNGoesOnAndJEnds) {
  std::string question;
  term.Escape().Then([&] { question = RowText(console.Model(), 25, 1, 79); }).Type("n");
  RunMenu();
  EXPECT_NE(question.find("Programm wirklich beenden ? (j/n) "), std::string::npos);
  EXPECT_FALSE(state.QuitRequested);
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
  EXPECT_EQ(window, (std::array<int, 4>{2, 4, 79, 24}));
  EXPECT_EQ(attribute, 7);
  EXPECT_EQ(cursorColumn, 1);
  EXPECT_EQ(cursorRow, 1);
  // F9 with no printer attached: the message, and the printer stays off.
  EXPECT_FALSE(state.OutputChannel.PrinterOn());
  EXPECT_EQ(state.OutputChannel.OutputKind(), 'B');
  EXPECT_EQ(StatusRow(), kKeyLineOff + " ");
}

// The state after an F8: the current system as entered, the reduced copy in WorkMatrix.
class KeptSystemTest : public MenuTest {
 protected:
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
    TaskRecordBytes bytes = Encode(MakeTaskRecord(3, "Gespeichert", kStored));
    bytes[0] = count;
    std::ofstream(kTaskFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void ExpectKept() {
    EXPECT_EQ(state.CurrentMatrix, kEntered);
    EXPECT_EQ(state.VarCount, 2);
  }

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
    std::filesystem::remove(kTaskFileName);
    c.Make();
    PrepareTaskFile(state.TaskFile);
    Reset();
    term.Function(3);
    c.Keys();
    RunMenu();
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
  for (const char* value : {"1", "2", "3", "4", "5", "6"}) term.Line(value);
  RunMenu();
  EXPECT_EQ(state.VarCount, 2);
  EXPECT_EQ(state.CurrentMatrix[1][1], ToReal6(1));
  EXPECT_EQ(state.CurrentMatrix[2][3], ToReal6(6));
  EXPECT_EQ(state.CurrentMatrix[3][3], Real6{}) << "the rows outside the system are cleared";
}

class ProgramTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScriptedTerminal term;
  Console console{term};
  NoPrinter printer;
};

TEST_F(ProgramTest, StartsWithFrameAndKeyLineAndCreatesAnEmptyTaskFile) {
  std::string title, keys;
  term.Then([&] {
    title = RowText(console.Model(), 2, 2, 60);
    keys = RowText(console.Model(), 25);
  });
  term.Escape().Type("j");
  EXPECT_EQ(RunProgram(console, printer), 0);
  EXPECT_EQ(title, "MERKO 2.0          Lineare Algebra - MERKOscher Algorithmus");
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
  EXPECT_EQ(dir.Listing(), "merko.dat");
  std::ifstream in("merko.dat", std::ios::binary);
  std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(read, bytes);
}

TEST_F(ProgramTest, ATaskFileThatCannotBeOpenedIsNotReplaced) {
  std::filesystem::create_directory("MERKO.DAT");
  term.Escape().Type("j");
  EXPECT_EQ(RunProgram(console, printer), 0);
  EXPECT_TRUE(std::filesystem::is_directory("MERKO.DAT"));
}

}  // namespace
}  // namespace merko
