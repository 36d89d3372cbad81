#include "store/load_task.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/cp437.h"
#include "console/utf8.h"
#include "matrix/show_system.h"
#include "store/store_fixture.h"

namespace merko {
namespace {

using testing::ReadFile;
using testing::RecordString;
using testing::SampleFile;
using testing::SampleMatrix;
using testing::SampleRecord;
using testing::StatusText;
using testing::TornTailMessage;
using testing::WriteFile;

const std::string kBlankRow(78, ' ');

// A line of the list as it stands in screen columns 2 to 79: the number right-aligned in 10
// columns, the title right-aligned in 35 more.
std::string ListLine(int number, std::string_view title, std::size_t titleCells) {
  std::string n = std::to_string(number);
  std::string line(10 - n.size(), ' ');
  line += n;
  line += std::string(35 - titleCells, ' ');
  line += title;
  return line + std::string(78 - 45, ' ');
}

std::string ListLine(int number) {
  std::string title = "Aufgabe " + std::to_string(number);
  return ListLine(number, title, title.size());
}

const std::string kHeadingRow =
    std::string(13, ' ') + "Liste der gespeicherten Aufgaben" + std::string(78 - 45, ' ');

class LoadTaskTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    FillWorkArea();
    varCount = 2;
    matrix = SampleMatrix(99, 2);
  }
  void Load() { loaded = LoadTask(console, matrix, varCount, taskFile); }
  // Screen rows 4 to 23: the window the list is written in.
  [[nodiscard]] std::vector<std::string> ListWindow() const {
    std::vector<std::string> rows = WorkArea();
    rows.pop_back();
    return rows;
  }
  // The list window showing `first` to `last` below `heading` rows, blank elsewhere.
  static std::vector<std::string> Page(bool heading, int first, int last) {
    std::vector<std::string> rows;
    if (heading) rows.push_back(kHeadingRow);
    for (int number = first; number <= last; ++number) rows.push_back(ListLine(number));
    rows.resize(20, kBlankRow);
    return rows;
  }
  // Checks, while the number prompt waits for its answer, the page and the prompt.
  void ExpectPromptWith(const std::vector<std::string>& page) {
    terminal.Then([this, page] {
      EXPECT_EQ(ListWindow(), page);
      const std::string prompt = "Welche Nummer ? (0 --> weiter, -1 --> Menü) ";
      EXPECT_EQ(Row(25, 1, 79), StatusText(prompt, prompt.size() - 1) + "")
          << "the number prompt is shown";
      ++prompts;
    });
  }
  void ExpectNotLoaded() {
    EXPECT_FALSE(loaded) << "reported as loaded";
    EXPECT_EQ(varCount, 2);
    EXPECT_EQ(matrix, SampleMatrix(99, 2));
  }
  void ExpectLoaded(int seed) {
    EXPECT_TRUE(loaded) << "reported as not loaded";
    EXPECT_EQ(varCount, 3);
    EXPECT_EQ(matrix, SampleMatrix(seed));
  }

  Matrix matrix{};
  std::int16_t varCount = 0;
  bool loaded = false;
  int prompts = 0;
};

TEST_F(LoadTaskTest, EmptyFileShowsTheHeadingAndNoPrompt) {
  WriteFile("MERKO.DAT", "");
  terminal.Key('n');
  Load();
  EXPECT_EQ(ListWindow(), Page(true, 1, 0));
  EXPECT_EQ(terminal.KeysLeft(), 0u);
  ExpectNotLoaded();
}

TEST_F(LoadTaskTest, EditionQuestionComesFirstAndJLeavesTheWorkAreaBlank) {
  WriteFile("MERKO.DAT", SampleFile(3));
  terminal.Then([this] {
    const std::string question =
        "Die Datei MERKO.DAT der Extended-Version ist nicht verwendbar! Abbruch? ";
    EXPECT_EQ(Row(25, 1, 79), StatusText(question, question.size()));
    EXPECT_EQ(ListWindow(), Page(false, 1, 0)) << "the work area is blank while it is asked";
  });
  terminal.Key('x').Key('j');  // only J and N answer
  Load();
  EXPECT_EQ(WorkArea(), std::vector<std::string>(21, kBlankRow));
  ExpectNotLoaded();
}

TEST_F(LoadTaskTest, EighteenRecordsOnePromptAtTheEnd) {
  WriteFile("MERKO.DAT", SampleFile(18));
  terminal.Key('N');
  ExpectPromptWith(Page(true, 1, 18));
  terminal.Line("0");
  Load();
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(ListWindow(), Page(false, 1, 0)) << "0 at the last prompt clears and loads nothing";
  ExpectNotLoaded();
}

TEST_F(LoadTaskTest, NineteenRecordsTheLastAloneOnTheSecondPage) {
  WriteFile("MERKO.DAT", SampleFile(19));
  terminal.Key('n');
  ExpectPromptWith(Page(true, 1, 18));
  terminal.Line("0");
  ExpectPromptWith(Page(false, 19, 19));
  terminal.Line("-1");
  Load();
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(ListWindow(), Page(false, 1, 0));
  ExpectNotLoaded();
}

TEST_F(LoadTaskTest, ThirtySixRecordsPromptsAfterEighteenAndThirtySix) {
  WriteFile("MERKO.DAT", SampleFile(36));
  terminal.Key('n');
  ExpectPromptWith(Page(true, 1, 18));
  terminal.Line("0");
  ExpectPromptWith(Page(false, 19, 36));
  terminal.Line("36");
  Load();
  EXPECT_EQ(prompts, 2);
  ExpectLoaded(36);
}

TEST_F(LoadTaskTest, ARecordNotYetListedCanBeLoaded) {
  WriteFile("MERKO.DAT", SampleFile(40));
  terminal.Key('n');
  ExpectPromptWith(Page(true, 1, 18));
  terminal.Line("30");
  Load();
  EXPECT_EQ(prompts, 1);
  ExpectLoaded(30);
  // The loaded system is what the work area shows.
  testing::ScriptedTerminal otherTerminal;
  Console other(otherTerminal);
  other.SetWindow(2, 4, 79, 24);
  other.ClearWindow();
  ShowSystem(other, SampleMatrix(30), 3);
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(Row(row, 2, 79), testing::RowText(other.Model(), row, 2, 79)) << "row " << row;
  }
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(40)) << "loading only reads";
}

TEST_F(LoadTaskTest, AnswersOutsideTheBoundsRingAndAskAgain) {
  WriteFile("MERKO.DAT", SampleFile(5));
  terminal.Key('n');
  for (const char* answer : {"-2", "6", "abc", "", "32768"}) terminal.Line(answer);
  ExpectPromptWith(Page(true, 1, 5));
  terminal.Line("1");
  Load();
  EXPECT_EQ(terminal.Bells().size(), 5u);
  ExpectLoaded(1);
}

TEST_F(LoadTaskTest, MissingOrUnopenableTaskFileEndsSilently) {
  struct Case {
    const char* Name;
    std::function<void()> Make;
  };
  const Case cases[] = {
      {"missing", [] {}},
      {"directory", [] { std::filesystem::create_directory("MERKO.DAT"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make();
    FillWorkArea();
    const std::vector<std::string> before = WorkArea();
    Load();
    EXPECT_EQ(WorkArea(), before) << "the screen is not touched";
    EXPECT_EQ(terminal.KeysLeft(), 0u);
    ExpectNotLoaded();
    std::filesystem::remove("MERKO.DAT");
    EXPECT_EQ(directory.Listing(), "") << "loading creates nothing";
  }
}

// Listing and loading only read: a task file that may not be written is listed and loaded all the
// same, and stays as it is.
TEST_F(LoadTaskTest, ReadOnlyTaskFileIsListedAndLoaded) {
  WriteFile("MERKO.DAT", SampleFile(3));
  std::filesystem::permissions(directory.Path(), std::filesystem::perms(0755));
  std::filesystem::permissions("MERKO.DAT", std::filesystem::perms(0444));
  testing::ChildResult child = testing::RunInChild([this] {
    if (!testing::BecomeUnprivileged()) _exit(90);
    std::vector<std::string> page;
    terminal.Key('n').Then([&] { page = ListWindow(); }).Line("2");
    Load();
    bool loaded = varCount == 3 && matrix == SampleMatrix(2);
    std::printf("%s%s", page == Page(true, 1, 3) ? "listed " : "", loaded ? "loaded" : "");
  });
  EXPECT_EQ(child.Status, 0);
  EXPECT_EQ(child.Output, "listed loaded");
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(3));
}

TEST_F(LoadTaskTest, FindsTheTaskFileWhateverItsSpelling) {
  WriteFile("merko.dat", SampleFile(2));
  terminal.Key('n').Line("2");
  Load();
  ExpectLoaded(2);
}

// A record's count byte decides whether it loads: 0 and 1 load as no system (the display then
// refuses), above 9 there are no rows for it and it is refused.
TEST_F(LoadTaskTest, CountByteOfTheRecordDecidesWhetherItLoads) {
  struct Case {
    std::uint8_t Count;
    bool Loads;
  };
  const Case cases[] = {{9, true}, {1, true}, {0, true}, {10, false}, {255, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Count));
    varCount = 2;
    matrix = SampleMatrix(99, 2);
    TaskRecord record = SampleRecord(1);
    record.VarCount = c.Count;
    WriteFile("MERKO.DAT", RecordString(record));
    messages.clear();
    RecordMessages();
    terminal.Key('n').Line("1");
    Load();
    if (c.Loads) {
      EXPECT_TRUE(loaded);
      EXPECT_EQ(varCount, c.Count);
      EXPECT_EQ(matrix, SampleMatrix(1));
    } else {
      ExpectNotLoaded();
      const std::string text = "Aufgabe fehlerhaft, nicht geladen !";
      EXPECT_EQ(messages, std::vector<std::string>{StatusText(text, text.size())});
    }
  }
}

// A foreign file's title: codes the screen would act on are shown as "?", every other code as
// its glyph, and a length byte above 32 gives the 32 characters of the field; the line stays in
// its row and field.
TEST_F(LoadTaskTest, ForeignTitleIsShownWithinItsField) {
  TaskRecordBytes bytes = Encode(SampleRecord(1));
  bytes[1] = 200;
  for (std::size_t i = 0; i < 32; ++i) bytes[2 + i] = static_cast<std::uint8_t>(i);
  bytes[2 + 32] = 'X';  // the byte after the field is the matrix, not the title
  WriteFile("MERKO.DAT", std::string(bytes.begin(), bytes.end()) + SampleFile(2).substr(694));
  terminal.Key('n');
  std::string title;
  for (int code = 0; code < 32; ++code) {
    bool acted = code == 7 || code == 8 || code == 10 || code == 13;
    AppendUtf8(title, acted ? U'?' : Cp437ToUnicode(static_cast<std::uint8_t>(code)));
  }
  std::vector<std::string> page = Page(true, 1, 2);
  page[1] = ListLine(1, title, 32);
  ExpectPromptWith(page);
  terminal.Line("-1");
  Load();
  EXPECT_TRUE(terminal.Bells().empty());
  ExpectNotLoaded();
}

// A torn tail is passed over: the list shows the tasks before it, says so once under the page
// that reaches it, before the number is asked for, and the last of the tasks loads; the file is
// only read.
TEST_F(LoadTaskTest, TornTailIsPassedOverWithOneMessage) {
  struct Case {
    const char* What;
    int Count;
    std::string Tail;
  };
  const Case cases[] = {
      {"partial record", 3, std::string(114, 'p')},
      {"zero record", 3, testing::ZeroRecords()},
      {"zero records and a partial one", 3, testing::ZeroRecords(2) + std::string(100, '\0')},
      {"zero records over more than one read", 3, testing::ZeroRecords(2100)},
      {"partial record after a page", 19, "p"},
      {"nothing but a tail", 0, testing::ZeroRecords() + "pp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string file = SampleFile(c.Count) + c.Tail;
    WriteFile("MERKO.DAT", file);
    varCount = 2;
    matrix = SampleMatrix(99, 2);
    messages.clear();
    prompts = 0;
    RecordMessages();
    terminal.Key('n');
    if (c.Count > 18) {
      ExpectPromptWith(Page(true, 1, 18));
      terminal.Line("0");
      ExpectPromptWith(Page(false, 19, c.Count));
    } else if (c.Count > 0) {
      ExpectPromptWith(Page(true, 1, c.Count));
    }
    if (c.Count > 0) terminal.Line(std::to_string(c.Count));
    Load();
    EXPECT_EQ(messages, std::vector<std::string>{TornTailMessage()});
    EXPECT_EQ(terminal.KeysLeft(), 0u);
    if (c.Count > 0) {
      ExpectLoaded(c.Count);
    } else {
      EXPECT_EQ(ListWindow(), Page(true, 1, 0));
      ExpectNotLoaded();
    }
    EXPECT_EQ(ReadFile("MERKO.DAT"), file);
  }
}

// Zero records followed by a record that is not zero are tasks of 0 variables, as any record in
// the file: only a trailing run of them is a tail.
TEST_F(LoadTaskTest, ZeroRecordsBeforeATaskAreTasks) {
  WriteFile("MERKO.DAT", testing::ZeroRecords(2) + SampleFile(1) + std::string(5, 'p'));
  RecordMessages();
  terminal.Key('n');
  std::vector<std::string> page = Page(true, 1, 3);
  page[1] = ListLine(1, "", 0);
  page[2] = ListLine(2, "", 0);
  page[3] = ListLine(3, "Aufgabe 1", 9);
  ExpectPromptWith(page);
  terminal.Line("2");
  Load();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(varCount, 0);
  // The partial record after the task is the tail; the display then says that 0 variables are
  // no system.
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), TornTailMessage());
}

}  // namespace
}  // namespace merko
