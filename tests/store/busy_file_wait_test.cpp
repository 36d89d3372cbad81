// The wait of F2, F3 and F4 for a task file that another program holds locked, on the scripted
// terminal's clock: the busy line at once, a try every 100 ms, ESC to give up at once, 10 s to
// give up by itself; after giving up the file and the program's system are as they were, and a
// lock granted in time lets the command go on as if it had never waited.

#include "store/busy_file_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "matrix/show_system.h"
#include "store/delete_task.h"
#include "store/load_task.h"
#include "store/save_task.h"
#include "store/store_fixture.h"

namespace merko {
namespace {

using testing::FaultyFileSystem;
using testing::ReadFile;
using testing::RecordString;
using testing::SampleFile;
using testing::SampleMatrix;
using testing::SampleRecord;
using testing::StatusText;
using testing::WriteFile;
using Call = FaultyFileSystem::Call;

const std::string kBusy = "Aufgabendatei belegt, bitte warten ... (ESC bricht ab)";
const std::string kNothingChanged = "Aufgabendatei belegt, nichts geändert !";

enum class Command { Save, Load, Delete };

const char* NameOf(Command command) {
  switch (command) {
    case Command::Save: return "F2";
    case Command::Load: return "F3";
    case Command::Delete: return "F4";
  }
  return "?";
}

class BusyFileWaitTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    terminal.OnWait = [this](const ScreenModel& screen, int milliseconds) {
      if (milliseconds == 1500)
        shown.push_back({testing::RowText(screen, 25, 1, 79), terminal.Now()});
    };
    WriteFile("MERKO.DAT", SampleFile(3));
    SeeTaskFile();
    matrix = SampleMatrix(7);
    ShowSystem(console, matrix, 3);
    console.SetWindow(kCommandWindow);
  }
  void TearDown() override {
    Release();
    StoreTest::TearDown();
  }

  // Another program takes the task file's lock.
  void Hold() {
    holder = open("MERKO.DAT", O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
  }
  void Release() {
    if (holder >= 0) close(holder);
    holder = -1;
  }

  // The keys of the command up to its use of the file.
  void TypeUpToTheFile(Command command) {
    switch (command) {
      case Command::Save: terminal.Line("Titel"); break;
      case Command::Load: terminal.Key('n'); break;
      case Command::Delete: terminal.Line("2"); break;
    }
  }
  // Runs the command on a handle that counts its calls; true when F3 loaded a task.
  bool Run(Command command, FaultyFileSystem& system) {
    RecordFile file(kTaskRecordSize, system);
    file.Assign("MERKO.Dat");
    testing::SeeFile(file);
    system.Calls.clear();
    bool loaded = false;
    switch (command) {
      case Command::Save: SaveTask(console, matrix, 3, file); break;
      case Command::Load: loaded = LoadTask(console, matrix, varCount, file); break;
      case Command::Delete: DeleteTask(console, file); break;
    }
    EXPECT_FALSE(file.IsOpen());
    return loaded;
  }
  // The status line shows the busy line while the wait reads keys.
  void ExpectBusyLine() {
    terminal.Then([this] {
      EXPECT_EQ(Row(25, 1, 79), StatusText(kBusy, kBusy.size()));
      ++busyLines;
    });
  }

  struct Shown {
    std::string Text;
    long long At;
  };
  int holder = -1;
  Matrix matrix{};
  std::int16_t varCount = 3;
  std::vector<Shown> shown;
  int busyLines = 0;
};

const Command kCommands[] = {Command::Save, Command::Load, Command::Delete};

// ESC after 2.35 s of waiting gives up at once, between two tries; the message stands for 1.5 s.
// Keys before it are passed over.
TEST_F(BusyFileWaitTest, EscapeGivesUpAtOnce) {
  for (Command command : kCommands) {
    SCOPED_TRACE(NameOf(command));
    shown.clear();
    busyLines = 0;
    Hold();
    TypeUpToTheFile(command);
    ExpectBusyLine();
    const long long start = terminal.Now();
    terminal.Pause(1000).Key('x').Function(5).Pause(1350).Escape();
    FaultyFileSystem system;
    EXPECT_FALSE(Run(command, system));
    Release();
    EXPECT_EQ(busyLines, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, StatusText(kNothingChanged, kNothingChanged.size() - 1));
    EXPECT_EQ(shown[0].At - start, 2350);
    EXPECT_EQ(terminal.KeysLeft(), 0u);
    EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(3));
    EXPECT_EQ(matrix, SampleMatrix(7)) << "the program's system is kept";
    EXPECT_EQ(varCount, 3);
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

// Without a key the command tries every 100 ms and gives up after 10 s.
TEST_F(BusyFileWaitTest, WithoutAKeyTheCommandGivesUpAfterTenSeconds) {
  for (Command command : kCommands) {
    SCOPED_TRACE(NameOf(command));
    shown.clear();
    Hold();
    TypeUpToTheFile(command);
    const long long start = terminal.Now();
    FaultyFileSystem system;
    EXPECT_FALSE(Run(command, system));
    Release();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, StatusText(kNothingChanged, kNothingChanged.size() - 1));
    EXPECT_EQ(shown[0].At - start, 10000);
    // The first try at once, then one each 100 ms before the tenth second.
    EXPECT_EQ(std::count(system.Calls.begin(), system.Calls.end(), Call::Lock), 100);
    EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(3));
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
    EXPECT_EQ(matrix, SampleMatrix(7));
  }
}

// The system saved before the give-up stays on the screen, as after a save that failed.
TEST_F(BusyFileWaitTest, SaveThatGaveUpKeepsTheSystemOnTheScreen) {
  const std::vector<std::string> before = WorkArea();
  Hold();
  terminal.Line("Titel").Escape();
  FaultyFileSystem system;
  (void)Run(Command::Save, system);
  EXPECT_EQ(WorkArea(), before);
}

// The lock comes free after 3 s: the command goes on, its output where it would have been without
// the wait, the busy line gone, and the keys typed meanwhile lost to no dialog.
TEST_F(BusyFileWaitTest, ALockGrantedInTimeLetsTheCommandGoOn) {
  struct Case {
    Command Which;
    std::function<void()> After;  // the keys after the file step
    std::string File;
  };
  const Case cases[] = {
      {Command::Save, [] {},
       SampleFile(3) + RecordString(MakeTaskRecord(3, "Titel", SampleMatrix(7)))},
      {Command::Load,
       [this] {
         // Past the wait's last slot, so that the check comes at the number prompt.
         terminal.Pause(kBusyRetryMs)
             .Then([this] {
               // The list stands where it always does.
               EXPECT_EQ(Row(5, 2, 46),
                         std::string(9, ' ') + "1" + std::string(26, ' ') + "Aufgabe 1");
               const std::string prompt = "Welche Nummer ? (0 --> weiter, -1 --> Menü) ";
               EXPECT_EQ(Row(25, 1, 79), StatusText(prompt, prompt.size() - 1));
             })
             .Line("2");
       },
       SampleFile(3)},
      {Command::Delete, [] {}, RecordString(SampleRecord(1)) + RecordString(SampleRecord(3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c.Which));
    WriteFile("MERKO.DAT", SampleFile(3));
    shown.clear();
    busyLines = 0;
    matrix = SampleMatrix(7);
    Hold();
    TypeUpToTheFile(c.Which);
    ExpectBusyLine();
    terminal.Pause(1000).Key('x').Function(5).Key('7').Pause(2000).Then([this] { Release(); });
    c.After();
    const long long start = terminal.Now();
    FaultyFileSystem system;
    const bool loaded = Run(c.Which, system);
    EXPECT_EQ(busyLines, 1);
    EXPECT_TRUE(shown.empty()) << shown.front().Text;
    EXPECT_GE(terminal.Now() - start, 3000);
    EXPECT_EQ(terminal.KeysLeft(), 0u);
    EXPECT_TRUE(ReadFile("MERKO.DAT") == c.File);
    if (c.Which == Command::Load) {
      EXPECT_TRUE(loaded);
      EXPECT_EQ(matrix, SampleRecord(2).Coeffs);
    } else {
      EXPECT_NE(Row(25, 1, 79), StatusText(kBusy, kBusy.size())) << "the busy line stays";
    }
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

// A lock that is free at the first try shows nothing and reads no key.
TEST_F(BusyFileWaitTest, AFreeFileIsNotWaitedFor) {
  for (Command command : kCommands) {
    SCOPED_TRACE(NameOf(command));
    WriteFile("MERKO.DAT", SampleFile(3));
    TypeUpToTheFile(command);
    if (command == Command::Load) terminal.Line("-1");
    terminal.Key('z');
    const long long start = terminal.Now();
    FaultyFileSystem system;
    (void)Run(command, system);
    EXPECT_EQ(terminal.KeysLeft(), 1u) << "a key was read";
    EXPECT_EQ(terminal.Now() - start, 0);
    EXPECT_EQ(console.ReadKey(), 'z');
  }
}

}  // namespace
}  // namespace merko
