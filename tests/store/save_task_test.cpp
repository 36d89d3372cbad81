/*
 * Runs SaveTask against real files in a fresh directory, with a scripted terminal typing the
 * title. A test lays out the task file, queues the keys, saves a matrix made from a seed, and
 * compares the bytes on disk with records encoded independently of the save. Screen, status line
 * and messages are checked beside the bytes, since a failed save must report itself and keep the
 * system in view. Faults that need a process limit or reduced rights run in a child process, so
 * they cannot affect the tests that follow.
 */
#include "store/save_task.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "console/attributes.h"
#include "console/cp437.h"
#include "matrix/show_system.h"
#include "store/store_fixture.h"

namespace merko {
namespace {

using testing::ReadFile;
using testing::RecordString;
using testing::SampleFile;
using testing::SampleMatrix;
using testing::StatusText;
using testing::WriteFile;

const std::string kBlankStatus(79, ' ');

class SaveTaskTest : public testing::StoreTest {
 protected:
  // The record the save of SampleMatrix(seed) under `title` must append.
  static std::string Expected(int seed, std::string_view title, std::int16_t n = 3) {
    return RecordString(MakeTaskRecord(n, title, SampleMatrix(seed, n)));
  }
  // The work area as the system display draws the matrix over a work area of '#'.
  static std::vector<std::string> SystemShown(const Matrix& m, std::int16_t n) {
    // A second terminal and console draw the expected picture, so the console under test is not
    // touched by the comparison.
    testing::ScriptedTerminal otherTerminal;
    Console other(otherTerminal);
    other.SetWindow(2, 4, 79, 24);
    for (int row = 1; row <= 21; ++row) {
      other.MoveCursor(1, row);
      // The last row gets 77 characters instead of 78, which leaves its corner cell unfilled
      // exactly as FillWorkArea does; the two pictures could not match otherwise.
      other.Put(std::string(row == 21 ? 77 : 78, '#'));
    }
    other.SetWindow(2, 4, 79, 24);
    ShowSystem(other, m, n);
    std::vector<std::string> rows;
    for (int row = 4; row <= 24; ++row) rows.push_back(testing::RowText(other.Model(), row, 2, 79));
    return rows;
  }
  // The title must already be queued on the terminal, because the save asks for it during this
  // call.
  void Save(int seed, std::int16_t n = 3) { SaveTask(console, SampleMatrix(seed, n), n, taskFile); }
};

TEST_F(SaveTaskTest, IntoAnEmptyFileGivesOneRecordAndLeavesTheSystemOnScreen) {
  WriteFile("MERKO.DAT", "");
  FillWorkArea();
  std::vector<std::string> atPrompt;
  std::vector<std::uint8_t> promptColours;
  std::string promptLine;
  // Queued ahead of the title, so it captures the screen while the prompt is standing and nothing
  // has been typed.
  terminal.Then([&] {
    atPrompt = WorkArea();
    promptLine = Row(25, 1, 79);
    promptColours = testing::RowAttributes(Screen(), 25, 1, 79);
  });
  terminal.Line("Dreieck");
  Save(1);

  EXPECT_EQ(ReadFile("MERKO.DAT"), Expected(1, "Dreieck"));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  // The prompt from column 1, columns 32 to 34 blank, 32 cells of the field from column 35.
  std::string field;
  // The shade character takes several bytes in UTF-8, so the field is built by appending strings
  // and not with a repeated char.
  for (int i = 0; i < 32; ++i) field += "▒";
  // The widths add up to the row read: 34 cells of prompt and blanks, 32 of field, 13 of blanks,
  // 79 in all.
  EXPECT_EQ(promptLine, " LGS speichern -> Bezeichnung:    " + field + std::string(13, ' '));
  EXPECT_EQ(promptColours, std::vector<std::uint8_t>(79, kStatusAttribute));
  // The system is already drawn when the title is asked for, and the next check shows that the
  // save leaves it unchanged.
  EXPECT_EQ(atPrompt, SystemShown(SampleMatrix(1), 3));
  EXPECT_EQ(WorkArea(), atPrompt);
  EXPECT_EQ(Row(25, 1, 79), kBlankStatus);
  EXPECT_EQ(testing::RowAttributes(Screen(), 25, 1, 79),
            std::vector<std::uint8_t>(79, kStatusAttribute));
  EXPECT_TRUE(terminal.Waits().empty()) << "a successful save shows no message";
}

// A title is no key: an equal one neither replaces the earlier record nor is refused. The seeds 10
// and 11 make the two records differ, so a swapped order would show.
TEST_F(SaveTaskTest, TwiceUnderOneTitleGivesTwoRecordsInTheOrderOfSaving) {
  WriteFile("MERKO.DAT", SampleFile(2));
  terminal.Line("Gleich");
  Save(10);
  terminal.Line("Gleich");
  Save(11);
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(2) + Expected(10, "Gleich") + Expected(11, "Gleich"));
}

TEST_F(SaveTaskTest, TitlesAreCutToThirtyTwoCharactersAndKeptAsTyped) {
  struct Case {
    std::string Typed;
    std::string Stored;
  };
  const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  // Forty characters keep the first 32, "a" to "z" and "0" to "5"; exactly 32 pass whole. Three
  // blanks count as a title and are not trimmed. Umlauts arrive as UTF-8 and are stored as one
  // CP437 byte each.
  const Case cases[] = {
      {forty, forty.substr(0, 32)},
      {forty.substr(0, 32), forty.substr(0, 32)},
      {"   ", "   "},
      {"Größe", "Größe"_cp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    WriteFile("MERKO.DAT", "");
    terminal.Line(c.Typed);
    Save(4);
    std::string expected = RecordString(MakeTaskRecord(3, c.Stored, SampleMatrix(4)));
    EXPECT_EQ(ReadFile("MERKO.DAT"), expected);
  }
}

// Return alone gives up the save silently: no record and no message.
TEST_F(SaveTaskTest, EmptyTitleLeavesTheFileUntouched) {
  WriteFile("MERKO.DAT", SampleFile(1));
  terminal.Return();
  Save(2);
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(1));
  EXPECT_TRUE(terminal.Waits().empty());
}

TEST_F(SaveTaskTest, WithoutASystemIsRefusedBeforeAnyPrompt) {
  // One variable is refused just like zero or a negative count.
  for (std::int16_t n : {std::int16_t{0}, std::int16_t{1}, std::int16_t{-3}}) {
    SCOPED_TRACE(n);
    WriteFile("MERKO.DAT", SampleFile(1));
    FillWorkArea();
    const std::vector<std::string> before = WorkArea();
    RecordMessages();
    messages.clear();
    SaveTask(console, SampleMatrix(1), n, taskFile);
    const std::string text = "Bitte zuerst eine Matrix eingeben ! ";
    // The text is plain ASCII, so bytes equal cells. Its 36 characters, the trailing blank
    // included, end at column 36 / 2 + 40 = 58, after 22 leading blanks.
    EXPECT_EQ(messages, std::vector<std::string>{StatusText(text, text.size())});
    EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(1));
    EXPECT_EQ(WorkArea(), before);
    EXPECT_EQ(terminal.KeysLeft(), 0u);
  }
}

TEST_F(SaveTaskTest, ReachesTheTaskFileWhateverItsSpelling) {
  WriteFile("merko.dat", SampleFile(1));
  terminal.Line("klein");
  Save(5);
  EXPECT_EQ(directory.Listing(), "merko.dat");
  EXPECT_EQ(ReadFile("merko.dat"), SampleFile(1) + Expected(5, "klein"));
}

// The handle is assigned "MERKO.Dat", yet the new file must be named "MERKO.DAT".
TEST_F(SaveTaskTest, TaskFileGoneSinceStartUpIsMadeAgainUnderTheUpperCaseName) {
  terminal.Line("neu");
  Save(6);
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  EXPECT_EQ(ReadFile("MERKO.DAT"), Expected(6, "neu"));
}

// A torn tail is cut off by the save: the new record follows the tasks, and nothing after it.
TEST_F(SaveTaskTest, CutsATornTailOff) {
  // The tails are part of a record, one whole record of zeros, and two of them plus a stray byte.
  // Whole zero records thus count as torn too, although the file length alone would not reveal
  // them.
  for (const std::string& tail :
       {std::string(100, '\x55'), testing::ZeroRecords(), testing::ZeroRecords(2) + "p"}) {
    SCOPED_TRACE(tail.size());
    WriteFile("MERKO.DAT", SampleFile(3) + tail);
    terminal.Line("ganz");
    Save(7);
    EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(3) + Expected(7, "ganz"));
  }
}

// A save that cannot be made says so, stores nothing, leaves no code pending and keeps the system
// on screen: the user can save it again once the fault is mended.
TEST_F(SaveTaskTest, DirectoryInPlaceOfTheTaskFileIsReported) {
  std::filesystem::create_directory("MERKO.DAT");
  FillWorkArea();
  std::vector<std::string> atPrompt;
  terminal.Then([&] { atPrompt = WorkArea(); });
  terminal.Line("verloren");
  RecordMessages();
  Save(8);
  const std::string text = "Speichern nicht möglich ! (Fehler 162)";
  // One is subtracted because "ö" takes two bytes in UTF-8 but a single cell on the screen.
  EXPECT_EQ(messages, std::vector<std::string>{StatusText(text, text.size() - 1)});
  EXPECT_TRUE(std::filesystem::is_directory("MERKO.DAT"));
  EXPECT_TRUE(std::filesystem::is_empty("MERKO.DAT"));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  EXPECT_EQ(WorkArea(), atPrompt);
}

// Runs a save of SampleMatrix(9) under "voll" in a child process with `prepare` applied there
// first; the child reports the messages shown and whether a code stayed pending.
testing::ChildResult SaveInChild(const std::function<bool()>& prepare) {
  return testing::RunInChild([&] {
    // Status 90 marks a preparation that failed, so the caller's check of the status stops the
    // test before it judges the save.
    if (!prepare()) _exit(90);
    testing::ScriptedTerminal terminal;
    Console console(terminal);
    RecordFile taskFile(kTaskRecordSize);
    taskFile.Assign("MERKO.Dat");
    std::string report;
    terminal.OnWait = [&](const ScreenModel& screen, int) {
      report += testing::RowText(screen, 25, 1, 79) + "\n";
    };
    terminal.Line("voll");
    console.SetWindow(2, 4, 79, 24);
    SaveTask(console, SampleMatrix(9), 3, taskFile);
    // The fixture's TearDown looks only at the parent's state, so the child has to report a
    // pending code or an open file itself. An empty report means a silent, complete save.
    if (PendingIoError() != 0) report += "pending " + std::to_string(PendingIoError()) + "\n";
    if (taskFile.IsOpen()) report += "left open\n";
    std::fputs(report.c_str(), stdout);
  });
}

std::string MessageLine(std::string_view utf8, std::size_t cp437Length) {
  return StatusText(utf8, cp437Length) + "\n";
}

TEST_F(SaveTaskTest, WriteStoppedShortByTheFileSizeLimitLeavesNoPartialRecord) {
  WriteFile("MERKO.DAT", SampleFile(3));
  testing::ChildResult child = SaveInChild([] {
    // By default SIGXFSZ would end the child; ignored, it lets the write fail with EFBIG, which
    // becomes code 101.
    std::signal(SIGXFSZ, SIG_IGN);
    // Three records take 2082 bytes and the limit is 2382, so the fourth can store only 300 of its
    // 694 bytes before the write fails. Those 300 must be gone again afterwards.
    rlimit limit{694 * 3 + 300, RLIM_INFINITY};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  });
  ASSERT_EQ(child.Status, 0) << child.Output;
  const std::string text = "Speichern nicht möglich ! (Fehler 101)";
  EXPECT_EQ(child.Output, MessageLine(text, text.size() - 1));
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(3));
}

TEST_F(SaveTaskTest, ReadOnlyTaskFileIsReported) {
  WriteFile("MERKO.DAT", SampleFile(2));
  // The directory stays open to other users, so the refusal comes from the file's own mode and
  // gives code 5.
  std::filesystem::permissions(directory.Path(), std::filesystem::perms(0755));
  std::filesystem::permissions("MERKO.DAT", std::filesystem::perms(0444));
  testing::ChildResult child = SaveInChild(testing::BecomeUnprivileged);
  ASSERT_EQ(child.Status, 0) << child.Output;
  const std::string text = "Speichern nicht möglich ! (Fehler 5)";
  EXPECT_EQ(child.Output, MessageLine(text, text.size() - 1));
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(2));
}

TEST_F(SaveTaskTest, ReadOnlyDirectoryStillTakesASaveIntoItsTaskFile) {
  WriteFile("MERKO.DAT", SampleFile(1));
  std::filesystem::permissions("MERKO.DAT", std::filesystem::perms(0666));
  // No file can be created or renamed in this directory, so the save has to succeed by writing
  // into the existing file.
  std::filesystem::permissions(directory.Path(), std::filesystem::perms(0555));
  testing::ChildResult child = SaveInChild(testing::BecomeUnprivileged);
  // Restored before the first assertion, which may leave the test early, so that the directory can
  // be written to again for its removal.
  std::filesystem::permissions(directory.Path(), std::filesystem::perms(0755));
  ASSERT_EQ(child.Status, 0) << child.Output;
  EXPECT_EQ(child.Output, "");
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(1) + Expected(9, "voll"));
}

}  // namespace
}  // namespace merko
