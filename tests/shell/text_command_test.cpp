// The task file from the shell: listed, written out as text and read back from text. Every stored
// system survives the way out and back byte for byte; a text with any error stores nothing.

#include "shell/text_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "shell/command_line.h"
#include "store/store_fixture.h"
#include "store/task_file.h"
#include "store/task_record.h"
#include "support/text_streams.h"

namespace merko {
namespace {

using testing::Outcome;
using testing::ReadFile;
using testing::RecordsOf;
using testing::RecordString;
using testing::Run;
using testing::SampleFile;
using testing::SampleRecord;
using testing::WriteFile;

Outcome Export(const std::string& file = {}) {
  return Run([&](TextStreams s) { return ExportTasks(file, s); });
}
Outcome List(const std::string& file = {}) {
  return Run([&](TextStreams s) { return ListTasks(file, s); });
}
Outcome Import(const std::vector<std::string>& texts, std::string_view input = {}) {
  return Run([&](TextStreams s) { return ImportTasks(texts, s); }, input);
}
// The command line read as the program reads it, and its command run.
Outcome Command(const std::vector<std::string_view>& arguments, std::string_view input = {}) {
  const StartDecision decision = DecideStart(arguments, false, false);
  EXPECT_TRUE(decision.Command.has_value()) << decision.ErrorOutput;
  if (!decision.Command) return {};
  return Run([&](TextStreams s) { return RunTextCommand(*decision.Command, s); }, input);
}

// The imported record is the original in everything the text carries: count, title, every cell
// of the system byte for byte; and 0 in every cell outside it.
void ExpectSameSystem(const TaskRecord& original, const TaskRecord& imported, std::size_t k) {
  SCOPED_TRACE("record " + std::to_string(k + 1));
  EXPECT_EQ(imported.VarCount, original.VarCount);
  EXPECT_EQ(TitleOf(imported), TitleOf(original));
  const int n = original.VarCount;
  for (int i = 0; i < kMatrixRows; ++i) {
    for (int j = 0; j < kMatrixColumns; ++j) {
      const bool inside = i >= 1 && i <= n && j >= 1 && j <= n + 1;
      EXPECT_EQ(imported.Coeffs[i][j], inside ? original.Coeffs[i][j] : Real6{})
          << "cell " << i << "," << j;
    }
  }
}

class TextCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)TakeIoResult();
    sigprocmask(SIG_SETMASK, nullptr, &signals_);
  }
  void TearDown() override {
    EXPECT_EQ(PendingIoError(), 0);
    // A stored import keeps the ending signals held, for a process that is about to end.
    sigprocmask(SIG_SETMASK, &signals_, nullptr);
  }

  // Exports the task file here, imports the text into an empty directory and exports again:
  // the same text, and every record the same system.
  void ExpectRoundTrip(const std::string& taskFile) {
    WriteFile("MERKO.DAT", taskFile);
    const Outcome first = Export();
    ASSERT_EQ(first.Status, 0) << first.Err;
    EXPECT_EQ(first.Err, "");
    std::filesystem::create_directory("empty");
    std::filesystem::current_path("empty");
    WriteFile("tasks.txt", first.Out);
    const Outcome import = Import({"tasks.txt"});
    EXPECT_EQ(import.Status, 0) << import.Err;
    EXPECT_EQ(import.Err, "");
    const Outcome second = Export();
    EXPECT_EQ(second.Status, 0);
    EXPECT_TRUE(second.Out == first.Out) << second.Out;
    const std::vector<TaskRecord> originals = RecordsOf(taskFile);
    const std::vector<TaskRecord> imported = RecordsOf(ReadFile("MERKO.DAT").value_or(""));
    ASSERT_EQ(imported.size(), originals.size());
    for (std::size_t k = 0; k < originals.size(); ++k) {
      ExpectSameSystem(originals[k], imported[k], k);
    }
    std::filesystem::current_path("..");
  }

  testing::TempDir directory;

 private:
  sigset_t signals_{};
};

// Six bytes of any value the format holds: every exponent from 2^-128 to 2^126, any fraction,
// either sign, and zero.
Real6 AnyValue(std::mt19937& random) {
  Real6 value;
  if (random() % 16 == 0) return value;
  value.Bytes[0] = static_cast<std::uint8_t>(1 + random() % 255);
  for (int b = 1; b < 6; ++b) value.Bytes[b] = static_cast<std::uint8_t>(random());
  return value;
}

TEST_F(TextCommandTest, ValuesAcrossTheWholeRangeComeBackByteForByte) {
  std::mt19937 random(20261225);
  std::string file;
  const Extended chosen[] = {1e-38L, -1e-38L, 1.7e38L,         -1.7e38L,        0.1L,
                             -2.5L,  1000.5L, 0.333333333333L, 123456789012.0L, 3.14159265358979L,
                             1e-7L,  1e30L};
  Matrix m{};
  std::size_t next = 0;
  for (int i = 1; i <= 9; ++i) {
    for (int j = 1; j <= 10; ++j) m[i][j] = ToReal6(chosen[next++ % std::size(chosen)]);
  }
  file += RecordString(MakeTaskRecord(9, "Grenzen", m));
  for (int r = 0; r < 300; ++r) {
    const int n = 2 + r % 8;
    Matrix any{};
    for (int i = 0; i < kMatrixRows; ++i) {
      for (int j = 0; j < kMatrixColumns; ++j) any[i][j] = AnyValue(random);
    }
    // Every code of the title field's glyphs, the control codes' included.
    std::string title;
    for (int c = 0; c < r % 33; ++c) title += static_cast<char>(1 + random() % 255);
    file += RecordString(MakeTaskRecord(static_cast<std::int16_t>(n), title, any));
  }
  ExpectRoundTrip(file);
}

TEST_F(TextCommandTest, TasksOfTheStoreComeBackWithTheirSystems) {
  // Titles with blanks at either end, umlauts and box characters, and no title at all; the cells
  // outside the system hold values of their own here, and are 0 after the import.
  std::string file = SampleFile(3);
  file += RecordString(MakeTaskRecord(2, " Übung ═ 1  "_cp437, testing::SampleMatrix(7, 2)));
  file += RecordString(MakeTaskRecord(9, "", testing::SampleMatrix(8, 9)));
  ExpectRoundTrip(file);
}

TEST_F(TextCommandTest, ExportWritesTheTextForm) {
  Matrix m{};
  const Extended values[2][3] = {{2, 1, 3}, {-0.1L, 1e-7L, 1234.5L}};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) m[i + 1][j + 1] = ToReal6(values[i][j]);
  }
  WriteFile("MERKO.DAT", RecordString(MakeTaskRecord(2, "Beispiel", m)) +
                             RecordString(MakeTaskRecord(2, "Ä"_cp437 + "\x01", m)));
  const Outcome out = Export();
  EXPECT_EQ(out.Status, 0);
  EXPECT_EQ(out.Out,
            "Titel: Beispiel\n2; 1; 3\n-0.1; 1E-7; 1234.5\n\n"
            "Titel: Ä☺\n2; 1; 3\n-0.1; 1E-7; 1234.5\n\n");
}

// A foreign record that is no system is left out and named; the others are written.
TEST_F(TextCommandTest, ExportLeavesOutWhatIsNoSystem) {
  TaskRecord wide = SampleRecord(2);
  wide.VarCount = 12;
  TaskRecord one = SampleRecord(3);
  one.VarCount = 1;
  WriteFile("MERKO.DAT", RecordString(SampleRecord(1)) + RecordString(wide) + RecordString(one) +
                             RecordString(SampleRecord(4)) + "partial");
  const Outcome out = Export();
  EXPECT_EQ(out.Status, 1);
  EXPECT_EQ(out.Out.find("Titel: Aufgabe 1\n"), 0u);
  EXPECT_NE(out.Out.find("\n\nTitel: Aufgabe 4\n"), std::string::npos);
  EXPECT_EQ(out.Out.find("Aufgabe 2"), std::string::npos);
  EXPECT_EQ(out.Err,
            "merko: MERKO.DAT: unvollständige Aufgabe am Dateiende übergangen (a partial record "
            "at the end is passed over)\n"
            "merko: MERKO.DAT: Aufgabe 2 hat 12 Variable und ist ausgelassen (record 2 has 12 "
            "variables and is left out)\n"
            "merko: MERKO.DAT: Aufgabe 3 hat 1 Variable und ist ausgelassen (record 3 has 1 "
            "variable and is left out)\n");
}

// One line a record: number, title (padded to 32), variable count.
TEST_F(TextCommandTest, ListShowsEveryPage) {
  auto line = [](int k) {
    std::string title = "Aufgabe " + std::to_string(k);
    std::string number = std::to_string(k);
    return std::string(5 - number.size(), ' ') + number + "  " + title +
           std::string(32 - title.size(), ' ') + "  3\n";
  };
  auto lines = [&](int count) {
    std::string text;
    for (int k = 1; k <= count; ++k) text += line(k);
    return text;
  };
  for (int count : {0, 1, 18, 40}) {
    SCOPED_TRACE(count);
    WriteFile("MERKO.DAT", SampleFile(count));
    const Outcome out = List();
    EXPECT_EQ(out.Status, 0);
    EXPECT_EQ(out.Err, "");
    EXPECT_EQ(out.Out, lines(count));
  }
  // Another file by its name, a title with control codes shown as their glyphs.
  WriteFile("other.dat", RecordString(MakeTaskRecord(9, "\a\r\nx", testing::SampleMatrix(1, 9))));
  EXPECT_EQ(List("other.dat").Out, "    1  •♪◙x" + std::string(28, ' ') + "  9\n");
}

TEST_F(TextCommandTest, ListAndExportReportAFileTheyCannotRead) {
  struct Case {
    const char* What;
    std::function<void()> Make;
    std::string Out;
    std::string Err;
  };
  const std::string notFound =
      "merko: MERKO.DAT: Lesen nicht möglich (Fehler 2: Datei nicht gefunden) (cannot read, "
      "error 2: file not found)\n";
  const std::string notRegular =
      "merko: MERKO.DAT: Lesen nicht möglich (Fehler 162: keine gewöhnliche Datei oder anderer "
      "Fehler) (cannot read, error 162: not a regular file, or another failure)\n";
  const Case cases[] = {
      {"missing", [] {}, "", notFound},
      {"directory", [] { std::filesystem::create_directory("MERKO.DAT"); }, "", notRegular},
      {"pipe", [] { ASSERT_EQ(mkfifo("MERKO.DAT", 0644), 0); }, "", notRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::filesystem::remove("MERKO.DAT");
    c.Make();
    const std::string before = directory.Listing();
    const Outcome list = List();
    EXPECT_EQ(list.Status, 1);
    EXPECT_EQ(list.Out, c.Out);
    EXPECT_EQ(list.Err, c.Err);
    EXPECT_EQ(Export().Status, 1);
    EXPECT_EQ(directory.Listing(), before) << "nothing is created";
  }
}

// A torn tail is passed over: the list and the export show the tasks before it, say so in one
// line, and end with status 0; the file is only read. An import cuts the tail off.
TEST_F(TextCommandTest, ListAndExportPassOverATornTail) {
  const std::string note =
      "merko: MERKO.DAT: unvollständige Aufgabe am Dateiende übergangen (a partial record at the "
      "end is passed over)\n";
  const std::string listed = "    1  Aufgabe 1                         3\n";
  for (const std::string& tail : {std::string("abc"), testing::ZeroRecords(2)}) {
    SCOPED_TRACE(tail.size());
    const std::string file = SampleFile(1) + tail;
    WriteFile("MERKO.DAT", file);
    const Outcome list = List();
    EXPECT_EQ(list.Status, 0);
    EXPECT_EQ(list.Out, listed);
    EXPECT_EQ(list.Err, note);
    const Outcome exported = Export();
    EXPECT_EQ(exported.Status, 0);
    EXPECT_EQ(exported.Out.find("Titel: Aufgabe 1\n"), 0u);
    EXPECT_EQ(exported.Out.find("Titel:", 1), std::string::npos);
    EXPECT_EQ(exported.Err, note);
    EXPECT_EQ(ReadFile("MERKO.DAT"), file);
    WriteFile("text", "Titel: neu\n1; 2; 3\n4; 5; 6\n");
    EXPECT_EQ(Import({"text"}).Status, 0);
    const std::optional<std::string> after = ReadFile("MERKO.DAT");
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->size(), 2 * kTaskRecordSize);
    EXPECT_EQ(after->substr(0, kTaskRecordSize), SampleFile(1));
    EXPECT_EQ(List().Err, "");
  }
}

// One bad text: what the import says about it, and on which line.
struct BadText {
  const char* Name;
  std::string Text;
  std::string Errors;  // the lines on standard error after "bad.txt:"
};

void PrintTo(const BadText& c, std::ostream* out) { *out << c.Name; }

const std::string kGood = "Titel: gut\n1; 2; 3\n4; 5; 6\n";

class BadTextTest : public TextCommandTest, public ::testing::WithParamInterface<BadText> {};

TEST_P(BadTextTest, IsReportedAndStoresNothing) {
  const BadText& c = GetParam();
  const std::string before = SampleFile(2);
  WriteFile("MERKO.DAT", before);
  WriteFile("good.txt", kGood);
  WriteFile("bad.txt", c.Text);
  // A sound text beside it is not stored either.
  const Outcome out = Import({"good.txt", "bad.txt"});
  EXPECT_EQ(out.Status, 1);
  EXPECT_EQ(out.Out, "");
  std::string expected;
  for (std::size_t at = 0; at < c.Errors.size();) {
    const std::size_t end = c.Errors.find('\n', at);
    expected += "bad.txt:" + c.Errors.substr(at, end + 1 - at);
    at = end + 1;
  }
  EXPECT_EQ(out.Err, expected);
  EXPECT_TRUE(ReadFile("MERKO.DAT") == before);
  // Without a task file, none is made.
  std::filesystem::remove("MERKO.DAT");
  EXPECT_EQ(Import({"bad.txt"}).Status, 1);
  EXPECT_EQ(directory.Listing(), "bad.txt good.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadTextTest,
    ::testing::Values(
        // What the reader says of a text (tests/store/task_text_test.cpp has every message), as
        // the import reports it: each error on its own line after the text's name, and a text
        // that is no text given up at once.
        BadText{"Latin1Title",
                "# alt\nTitel: \xFC"
                "bung\n1;2;3\n4;5;6\n\nTitel: nie gelesen\n1;2;3\n4;5\n",
                "2: keine Textdatei (not a text file)\n"},
        BadText{"EverySystemItsError",
                "Titel: a\n1;2;x\n4;5;6\n\nTitel: b\n1;2\nTitel: c\n1;2;3\r\n4;5;6;7\r\n",
                "2: Wert 3 ist keine Zahl (value 3 is not a number)\n"
                "6: 2 Werte: eine Gleichung hat 2 bis 9 Koeffizienten und die rechte Seite, "
                "getrennt durch ; (2 values: an equation has 2 to 9 coefficients and the "
                "right-hand side, separated by ;)\n"
                "9: 4 Werte statt 3 (4 values instead of 3)\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TextCommandTest, ImportReadsEveryTextInOrder) {
  WriteFile("MERKO.DAT", SampleFile(1));
  WriteFile("a.txt",
            "\xEF\xBB\xBF# Übungsblatt 3\r\n\r\nTitel: eins\r\n1 000,5; -,5; 3  # Zeile 1\r\n"
            " 4 ; 5;6\r\n\n\n# Ende\n\nTitel:zwei \n1;2;3\n4;5;6");
  const Outcome out =
      Import({"a.txt", "-", "a.txt"}, "Titel:    drei\n1;1;1;1\n2;2;2;2\n3;3;3;3\n");
  EXPECT_EQ(out.Status, 0) << out.Err;
  EXPECT_EQ(out.Err, "");
  const std::vector<TaskRecord> records = RecordsOf(ReadFile("MERKO.DAT").value_or(""));
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(RecordString(records[0]), RecordString(SampleRecord(1)));
  const char* titles[] = {"eins", "zwei ", "   drei", "eins", "zwei "};
  const int counts[] = {2, 2, 3, 2, 2};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(TitleOf(records[k + 1]), titles[k]);
    EXPECT_EQ(records[k + 1].VarCount, counts[k]);
  }
  EXPECT_EQ(records[1].Coeffs[1][1], ToReal6(1000.5L));
  EXPECT_EQ(records[1].Coeffs[1][2], ToReal6(-0.5L));
  EXPECT_EQ(records[1].Coeffs[2][1], ToReal6(4));
  EXPECT_EQ(records[3].Coeffs[3][4], ToReal6(3));
}

TEST_F(TextCommandTest, ImportCreatesTheTaskFileOnlyForSystems) {
  WriteFile("a.txt", kGood);
  WriteFile("empty.txt", "# nichts\n\n");
  EXPECT_EQ(Import({"empty.txt"}).Status, 0);
  EXPECT_EQ(directory.Listing(), "a.txt empty.txt");
  EXPECT_EQ(Import({"a.txt"}).Status, 0);
  EXPECT_EQ(directory.Listing(), "MERKO.DAT a.txt empty.txt");
  EXPECT_EQ(ReadFile("MERKO.DAT")->size(), kTaskRecordSize);
  // A task file of another spelling is the task file.
  std::filesystem::rename("MERKO.DAT", "merko.dat");
  EXPECT_EQ(Import({"a.txt"}).Status, 0);
  EXPECT_EQ(directory.Listing(), "a.txt empty.txt merko.dat");
  EXPECT_EQ(ReadFile("merko.dat")->size(), 2 * kTaskRecordSize);
}

TEST_F(TextCommandTest, ImportThatCannotWriteStoresNothing) {
  WriteFile("a.txt", kGood + "\n" + kGood);
  // Not a regular file: refused as by a save.
  std::filesystem::create_directory("MERKO.DAT");
  Outcome out = Import({"a.txt"});
  EXPECT_EQ(out.Status, 1);
  EXPECT_EQ(out.Err,
            "merko: MERKO.DAT: Speichern nicht möglich (Fehler 162: keine gewöhnliche Datei oder "
            "anderer Fehler) (cannot save, error 162: not a regular file, or another failure)\n");
  EXPECT_TRUE(std::filesystem::is_empty("MERKO.DAT"));
  std::filesystem::remove("MERKO.DAT");
  // A file-size limit reached in the middle of the records: the file is cut back to its own.
  const std::string before = SampleFile(2);
  WriteFile("MERKO.DAT", before);
  const testing::ChildResult child = testing::RunInChild([] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{3 * kTaskRecordSize + 100, 3 * kTaskRecordSize + 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(90);
    const Outcome inChild = Import({"a.txt"});
    _exit(inChild.Status == 1 && inChild.Err.find("Fehler 101") != std::string::npos ? 0 : 91);
  });
  EXPECT_EQ(child.Status, 0);
  EXPECT_TRUE(ReadFile("MERKO.DAT") == before);
  // A text that cannot be read.
  out = Import({"missing.txt"});
  EXPECT_EQ(out.Status, 1);
  EXPECT_EQ(out.Err,
            "merko: missing.txt: Lesen nicht möglich (Fehler 2: Datei nicht gefunden) (cannot "
            "read, error 2: file not found)\n");
  EXPECT_TRUE(ReadFile("MERKO.DAT") == before);
}

// Another instance saves while the import appends: every save and the whole import are kept,
// the import's records one block in the order of the text.
TEST_F(TextCommandTest, ImportWhileAnotherInstanceSavesKeepsBoth) {
  std::string text;
  for (int k = 1; k <= 400; ++k) {
    text += "Titel: Import " + std::to_string(k) + "\n1;2;" + std::to_string(k) + "\n3;4;5\n\n";
  }
  WriteFile("a.txt", text);
  WriteFile("MERKO.DAT", "");
  const pid_t saver = testing::Spawn([] {
    for (int seed = 1; seed <= 300; ++seed) {
      RecordFile file(kTaskRecordSize);
      file.Assign("MERKO.Dat");
      if (AppendRecord(file, Encode(SampleRecord(seed))) != 0) _exit(80);
    }
  });
  // Imports for as long as the saves go on.
  int imports = 0;
  int status = 0;
  for (bool saving = true; saving;) {
    EXPECT_EQ(Import({"a.txt"}).Status, 0);
    ++imports;
    saving = waitpid(saver, &status, imports < 100 ? WNOHANG : 0) == 0;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::vector<TaskRecord> records = RecordsOf(ReadFile("MERKO.DAT").value_or(""));
  ASSERT_EQ(records.size(), 300u + static_cast<std::size_t>(imports) * 400u);
  int nextSeed = 1;
  std::size_t k = 0;
  while (k < records.size()) {
    if (TitleOf(records[k]) == "Import 1") {
      for (int i = 1; i <= 400; ++i, ++k) {
        ASSERT_EQ(TitleOf(records[k]), "Import " + std::to_string(i)) << "record " << k + 1;
      }
    } else {
      ASSERT_EQ(RecordString(records[k]), RecordString(SampleRecord(nextSeed))) << k + 1;
      ++nextSeed;
      ++k;
    }
  }
  EXPECT_EQ(nextSeed, 301);
}

// An import that would take the file past the 32,767 tasks the list and the delete can number
// stores nothing and says both counts; one that fills the file exactly is stored.
TEST_F(TextCommandTest, AnImportPastTheMostTasksStoresNothing) {
  const std::string record = RecordString(SampleRecord(1));
  std::string file;
  file.reserve(32760 * record.size());
  for (int k = 0; k < 32760; ++k) file += record;
  WriteFile("MERKO.DAT", file);
  auto systems = [](int count) {
    std::string text;
    for (int k = 1; k <= count; ++k) text += "Titel: " + std::to_string(k) + "\n1;2;3\n4;5;6\n\n";
    return text;
  };
  WriteFile("eight.txt", systems(8));
  WriteFile("seven.txt", systems(7));
  Outcome out = Import({"eight.txt"});
  EXPECT_EQ(out.Status, 1);
  EXPECT_EQ(out.Err,
            "merko: MERKO.DAT: 32760 Aufgaben und 8 neue sind mehr als 32767, nichts gespeichert "
            "(32760 tasks and 8 new ones are more than 32767, nothing stored)\n");
  EXPECT_TRUE(ReadFile("MERKO.DAT") == file);
  EXPECT_EQ(directory.Listing(), "MERKO.DAT eight.txt seven.txt");
  out = Import({"seven.txt"});
  EXPECT_EQ(out.Status, 0) << out.Err;
  EXPECT_EQ(std::filesystem::file_size("MERKO.DAT"), 32767 * kTaskRecordSize);
  // More than the file can take on their own, into an empty task file.
  WriteFile("MERKO.DAT", "");
  WriteFile("many.txt", systems(32768));
  out = Import({"many.txt"});
  EXPECT_EQ(out.Status, 1);
  EXPECT_EQ(out.Err,
            "merko: MERKO.DAT: 0 Aufgaben und 32768 neue sind mehr als 32767, nichts gespeichert "
            "(0 tasks and 32768 new ones are more than 32767, nothing stored)\n");
  EXPECT_EQ(std::filesystem::file_size("MERKO.DAT"), 0u);
}

// --task picks stored tasks by number, in the order of its list: --export writes them, --solve
// solves them with the reports it writes for the same systems as text. A number past the end
// writes nothing and names the number and the count.
TEST_F(TextCommandTest, TaskPicksStoredTasksByNumber) {
  // The cells outside the systems hold values of their own; the report is that of the text.
  TaskRecord two = MakeTaskRecord(2, "zwei", testing::SampleMatrix(2, 2));
  two.Coeffs[1][1] = ToReal6(2);
  two.Coeffs[1][2] = ToReal6(1);
  two.Coeffs[1][3] = ToReal6(3);
  two.Coeffs[2][1] = ToReal6(1);
  two.Coeffs[2][2] = ToReal6(3);
  two.Coeffs[2][3] = ToReal6(5);
  WriteFile("MERKO.DAT", RecordString(SampleRecord(1)) + RecordString(two) +
                             RecordString(SampleRecord(3)) + RecordString(SampleRecord(4, 9)) +
                             RecordString(SampleRecord(5, 2)) + "torn");
  const std::string torn =
      "merko: MERKO.DAT: unvollständige Aufgabe am Dateiende übergangen (a partial record at the "
      "end is passed over)\n";
  const std::string all = Command({"--export"}).Out;
  auto text = [&](int k) {
    const std::size_t at = all.find("Titel: Aufgabe " + std::to_string(k));
    const std::size_t start = k == 2 ? all.find("Titel: zwei") : at;
    return all.substr(start, all.find("\n\n", start) + 2 - start);
  };
  struct Case {
    const char* List;
    std::vector<int> Tasks;
  };
  const Case cases[] = {{"2", {2}}, {"3,1", {3, 1}}, {"2-4", {2, 3, 4}}, {"1,4-5,1", {1, 4, 5, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.List);
    std::string texts;
    for (int k : c.Tasks) texts += text(k);
    const Outcome exported = Command({"--export", "--task", c.List});
    EXPECT_EQ(exported.Status, 0);
    EXPECT_EQ(exported.Out, texts);
    EXPECT_EQ(exported.Err, torn);
    const Outcome solved = Command({"--solve", "--task", c.List, "--decimals=2"});
    const Outcome asText = Command({"--solve", "--decimals", "2"}, texts);
    EXPECT_EQ(solved.Status, 0) << solved.Err;
    EXPECT_EQ(solved.Err, torn);
    EXPECT_EQ(solved.Out, asText.Out);
    EXPECT_NE(solved.Out, "");
  }
  EXPECT_NE(Command({"--solve", "--task", "2"}).Out.find("      x =  │   1.400000 │\n"),
            std::string::npos);
  const std::string past =
      "merko: MERKO.DAT: keine Aufgabe 6, die Datei hat 5 Aufgaben (no task 6, the file holds 5 "
      "tasks)\n";
  for (const char* list : {"6", "1,6", "4-7", "2,99,6"}) {
    SCOPED_TRACE(list);
    for (const char* command : {"--export", "--solve"}) {
      const Outcome out = Command({command, "--task", list});
      EXPECT_EQ(out.Status, 1);
      EXPECT_EQ(out.Out, "");
      EXPECT_EQ(out.Err, torn + (std::string_view(list) == "2,99,6"
                                     ? "merko: MERKO.DAT: keine Aufgabe 99, die Datei hat 5 "
                                       "Aufgaben (no task 99, the file holds 5 tasks)\n"
                                     : past));
    }
  }
  WriteFile("one.dat", RecordString(SampleRecord(1)));
  EXPECT_EQ(Command({"--solve", "--task", "2", "--file", "one.dat"}).Err,
            "merko: one.dat: keine Aufgabe 2, die Datei hat 1 Aufgabe (no task 2, the file holds "
            "1 task)\n");
  // A missing file is said once, and nothing is made.
  const Outcome missing = Command({"--solve", "--task", "1", "--file", "fehlt.dat"});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Err,
            "merko: fehlt.dat: Lesen nicht möglich (Fehler 2: Datei nicht gefunden) (cannot "
            "read, error 2: file not found)\n");
  EXPECT_EQ(directory.Listing(), "MERKO.DAT one.dat");
}

// A stored record that is no system, or whose result leaves the range, is named with its number;
// the other tasks are solved, and the status says that not all were.
TEST_F(TextCommandTest, SolveTaskNamesWhatItCannotSolve) {
  TaskRecord wide = SampleRecord(2);
  wide.VarCount = 12;
  Matrix big{};
  big[1][1] = ToReal6(1);
  big[2][2] = ToReal6(1e-30L);
  big[2][3] = ToReal6(1e30L);
  WriteFile("MERKO.DAT", RecordString(wide) + RecordString(MakeTaskRecord(2, "groß", big)) +
                             RecordString(SampleRecord(3, 2)));
  const Outcome out = Command({"--solve", "--task", "1-3"});
  EXPECT_EQ(out.Status, 1);
  EXPECT_EQ(out.Out, Command({"--solve", "--task", "3"}).Out);
  EXPECT_NE(out.Out, "");
  EXPECT_EQ(out.Err,
            "merko: MERKO.DAT: Aufgabe 1 hat 12 Variable und ist ausgelassen (record 1 has 12 "
            "variables and is left out)\n"
            "merko: MERKO.DAT: Aufgabe 2: Zahlenbereich überschritten ! (the result is beyond the "
            "range of the six-byte reals)\n");
}

// --file names the task file of every command; an import creates it there, with its copy beside
// it, and through a link replaces the file the link leads to.
TEST_F(TextCommandTest, FileNamesTheTaskFileOfEveryCommand) {
  std::filesystem::create_directories("elsewhere/real");
  WriteFile("a.txt", kGood);
  const Outcome created = Command({"--import", "a.txt", "--file", "elsewhere/aufgaben.dat"});
  EXPECT_EQ(created.Status, 0) << created.Err;
  EXPECT_EQ(directory.Listing(), "a.txt elsewhere") << "no MERKO.DAT here";
  EXPECT_EQ(ReadFile("elsewhere/aufgaben.dat")->size(), kTaskRecordSize);
  EXPECT_EQ(Command({"--import", "--file=elsewhere/aufgaben.dat", "-"}, kGood).Status, 0);
  const std::string line = "    1  gut" + std::string(29, ' ') + "  2\n";
  EXPECT_EQ(Command({"--list", "--file", "elsewhere/aufgaben.dat"}).Out,
            line + "    2" + line.substr(5));
  EXPECT_EQ(Command({"--export", "--file=elsewhere/aufgaben.dat", "--task", "2"}).Out,
            kGood + "\n");
  EXPECT_EQ(Command({"--solve", "--file", "elsewhere/aufgaben.dat", "--task", "1"}).Out,
            Command({"--solve", "a.txt"}).Out);
  // Through a link: the link stays, the file it leads to takes the records, and the copy was
  // made beside that file and is gone.
  WriteFile("elsewhere/real/ziel.dat", SampleFile(1));
  std::filesystem::create_symlink("elsewhere/real/ziel.dat", "link.dat");
  const Outcome linked = Command({"--import", "a.txt", "--file", "link.dat"});
  EXPECT_EQ(linked.Status, 0) << linked.Err;
  EXPECT_TRUE(std::filesystem::is_symlink("link.dat"));
  EXPECT_EQ(ReadFile("elsewhere/real/ziel.dat")->size(), 2 * kTaskRecordSize);
  EXPECT_EQ(directory.Listing(), "a.txt elsewhere link.dat");
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator("elsewhere/real")) {
    beside.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(beside, std::vector<std::string>{"ziel.dat"});
  // The messages name the file as given.
  std::filesystem::create_directory("elsewhere/dir.dat");
  EXPECT_EQ(Command({"--import", "a.txt", "--file", "elsewhere/dir.dat"}).Err,
            "merko: elsewhere/dir.dat: Speichern nicht möglich (Fehler 162: keine gewöhnliche "
            "Datei oder anderer Fehler) (cannot save, error 162: not a regular file, or another "
            "failure)\n");
}

// A clock that moves only when it is slept on.
class VirtualClock final : public WaitClock {
 public:
  std::int64_t Milliseconds() override { return Now; }
  void Sleep(int milliseconds) override {
    Now += milliseconds;
    ++Sleeps;
    if (OnSleep) OnSleep(Now);
  }
  std::int64_t Now = 0;
  int Sleeps = 0;
  std::function<void(std::int64_t)> OnSleep;
};

// Another program holds the task file: --import, --list and --export say so once, try again
// every 100 ms and give up at the limit, having changed nothing; --wait 0 tries once. A lock
// given back meanwhile is taken.
TEST_F(TextCommandTest, ABusyTaskFileIsWaitedForUpToTheLimit) {
  const std::string before = SampleFile(2);
  WriteFile("MERKO.DAT", before);
  WriteFile("a.txt", kGood);
  const int holder = open("MERKO.DAT", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const std::string busy = "merko: MERKO.DAT: Aufgabendatei belegt, warte ... (busy, waiting)\n";
  const std::string gaveUp =
      "merko: MERKO.DAT: Aufgabendatei belegt, nichts geändert (busy, nothing changed)\n";
  struct Case {
    const char* What;
    std::function<int(TextStreams, int, WaitClock&)> Command;
  };
  const Case cases[] = {
      {"import",
       [](TextStreams s, int w, WaitClock& c) { return ImportTasks({"a.txt"}, s, w, c); }},
      {"list", [](TextStreams s, int w, WaitClock& c) { return ListTasks({}, s, w, c); }},
      {"export", [](TextStreams s, int w, WaitClock& c) { return ExportTasks({}, s, w, c); }},
      {"solve --task",
       [](TextStreams s, int w, WaitClock& c) {
         TextCommand command{.What = TextCommand::Kind::Solve, .WaitSeconds = w};
         command.Tasks = {{1, 2}};
         return RunTextCommand(command, s, c);
       }},
  };
  for (const Case& c : cases) {
    for (int seconds : {0, 1, kDefaultWaitSeconds}) {
      SCOPED_TRACE(std::string(c.What) + ", " + std::to_string(seconds) + " s");
      VirtualClock clock;
      const Outcome out = testing::Run([&](TextStreams s) { return c.Command(s, seconds, clock); });
      EXPECT_EQ(out.Status, 1);
      EXPECT_EQ(out.Out, "");
      EXPECT_EQ(out.Err, seconds == 0 ? gaveUp : busy + gaveUp);
      EXPECT_EQ(clock.Now, seconds * 1000);
      EXPECT_EQ(clock.Sleeps, seconds * 1000 / kShellRetryMs);
      EXPECT_TRUE(ReadFile("MERKO.DAT") == before);
      EXPECT_EQ(directory.Listing(), "MERKO.DAT a.txt");
    }
  }
  VirtualClock clock;
  clock.OnSleep = [holder](std::int64_t now) {
    if (now == 300) flock(holder, LOCK_UN);
  };
  const Outcome out =
      testing::Run([&](TextStreams s) { return ImportTasks({"a.txt"}, s, 1, clock); });
  close(holder);
  EXPECT_EQ(out.Status, 0);
  EXPECT_EQ(out.Err, busy);
  EXPECT_EQ(clock.Now, 300);
  EXPECT_EQ(RecordsOf(ReadFile("MERKO.DAT").value_or("")).size(), 3u);
}

}  // namespace
}  // namespace merko
