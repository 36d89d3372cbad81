#include "store/delete_task.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "store/store_fixture.h"

namespace merko {
namespace {

using testing::ReadFile;
using testing::RecordString;
using testing::SampleFile;
using testing::SampleRecord;
using testing::StatusText;
using testing::WriteFile;

// Records 1 to `count` without record `k`, the others in their order.
std::string FileWithout(int count, int k) {
  std::string bytes;
  for (int seed = 1; seed <= count; ++seed) {
    if (seed != k) bytes += RecordString(SampleRecord(seed));
  }
  return bytes;
}

class DeleteTaskTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    FillWorkArea();
    RecordMessages();
  }
  void Delete() { DeleteTask(console, taskFile); }
  void ExpectPrompt() {
    terminal.Then([this] {
      const std::string prompt = "Welche Aufgabe löschen ? (0-keine) ";
      EXPECT_EQ(Row(25, 1, 79), StatusText(prompt, prompt.size() - 1));
    });
  }
};

TEST_F(DeleteTaskTest, RemovesOneRecordAndMovesTheLaterOnesForward) {
  struct Case {
    const char* What;
    int Count;
    int K;
  };
  // 400 records span three blocks of the copy; 189 and 190 sit on the first block's edge.
  const Case cases[] = {
      {"first", 5, 1},
      {"middle", 5, 3},
      {"last", 5, 5},
      {"only", 1, 1},
      {"many", 400, 200},
      {"block end", 400, 189},
      {"block start", 400, 190},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile("MERKO.DAT", SampleFile(c.Count));
    FillWorkArea();
    const std::vector<std::string> before = WorkArea();
    messages.clear();
    ExpectPrompt();
    terminal.Line(std::to_string(c.K));
    Delete();
    EXPECT_EQ(ReadFile("MERKO.DAT"), FileWithout(c.Count, c.K));
    EXPECT_EQ(directory.Listing(), "MERKO.DAT") << "no MERKO.TMP is left";
    EXPECT_EQ(WorkArea(), before) << "the work area keeps what it showed";
    EXPECT_TRUE(messages.empty()) << "a delete gives no confirmation";
  }
}

TEST_F(DeleteTaskTest, ZeroDeletesNothing) {
  WriteFile("MERKO.DAT", SampleFile(3));
  const std::vector<std::string> before = WorkArea();
  terminal.Line("0");
  Delete();
  const std::string text = "Zurück zum Menü ! ";
  EXPECT_EQ(messages, std::vector<std::string>{StatusText(text, text.size() - 2)});
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(3));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  EXPECT_EQ(WorkArea(), before);
}

TEST_F(DeleteTaskTest, AnswersOutsideTheBoundsRingAndAskAgain) {
  struct Case {
    int Count;
    std::vector<std::string> Refused;
  };
  const Case cases[] = {
      {0, {"1", "-1"}},
      {4, {"-1", "5", "zwei", "", "32768"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Count);
    WriteFile("MERKO.DAT", SampleFile(c.Count));
    std::size_t bells = terminal.Bells().size();
    for (const std::string& answer : c.Refused) terminal.Line(answer);
    ExpectPrompt();
    terminal.Line("0");
    Delete();
    // One bell for every refused answer, and the two of the message after 0.
    EXPECT_EQ(terminal.Bells().size() - bells, c.Refused.size() + 2);
    EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(c.Count));
  }
}

TEST_F(DeleteTaskTest, LeftOverTemporaryFileDoesNotDisturb) {
  for (const char* leftOver : {"MERKO.TMP", "merko.tmp"}) {
    SCOPED_TRACE(leftOver);
    WriteFile("MERKO.DAT", SampleFile(3));
    WriteFile(leftOver, SampleFile(7) + "partial");
    terminal.Line("2");
    Delete();
    EXPECT_EQ(ReadFile("MERKO.DAT"), FileWithout(3, 2));
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

// A temporary name that is a link to the task file must not cut the tasks through the link.
TEST_F(DeleteTaskTest, TemporaryNameLinkedToTheTaskFileLosesNothing) {
  for (bool symbolic : {false, true}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    WriteFile("MERKO.DAT", SampleFile(4));
    std::filesystem::remove("MERKO.TMP");
    if (symbolic) {
      std::filesystem::create_symlink("MERKO.DAT", "MERKO.TMP");
    } else {
      std::filesystem::create_hard_link("MERKO.DAT", "MERKO.TMP");
    }
    terminal.Line("1");
    Delete();
    EXPECT_EQ(ReadFile("MERKO.DAT"), FileWithout(4, 1));
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

// The replacement takes the place of the task file as it is spelt on disk: no second spelling
// is left beside it, and every later access reaches the new file.
TEST_F(DeleteTaskTest, TaskFileSpeltOtherwiseIsReplacedNotDoubled) {
  WriteFile("merko.dat", SampleFile(3));
  terminal.Line("3");
  Delete();
  EXPECT_EQ(directory.Listing(), "merko.dat");
  EXPECT_EQ(ReadFile("merko.dat"), FileWithout(3, 3));
}

TEST_F(DeleteTaskTest, FileShortenedWhileAskingDeletesNothing) {
  WriteFile("MERKO.DAT", SampleFile(5));
  terminal.Then([] { std::filesystem::resize_file("MERKO.DAT", 2 * kTaskRecordSize); });
  terminal.Line("4");
  Delete();
  const std::string text = "Aufgabe existiert nicht !";
  EXPECT_EQ(messages, std::vector<std::string>{StatusText(text, text.size())});
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(2));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

TEST_F(DeleteTaskTest, MissingOrUnopenableTaskFileEndsSilently) {
  const std::vector<std::string> before = WorkArea();
  Delete();
  std::filesystem::create_directory("MERKO.DAT");
  Delete();
  EXPECT_EQ(WorkArea(), before);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(terminal.KeysLeft(), 0u);
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

// The I/O error stops. After each the task file holds all its old records; MERKO.TMP holds the
// whole records copied before the stop, or nothing.
class DeleteStopTest : public DeleteTaskTest {
 protected:
  // Deletes record `k` in a child process with `prepare` applied there first.
  testing::ChildResult DeleteInChild(int k, const std::function<bool()>& prepare) {
    return testing::RunInChild([&] {
      if (!prepare()) _exit(90);
      terminal.Line(std::to_string(k));
      Delete();
    });
  }
};

TEST_F(DeleteStopTest, TrailingPartialRecordStopsWithCode100) {
  const std::string old = SampleFile(3) + std::string(100, 'p');
  WriteFile("MERKO.DAT", old);
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        terminal.Line("1");
        Delete();
      },
      ::testing::ExitedWithCode(100), "^Runtime error 100 at 0004:0034\\.\n$");
  EXPECT_EQ(ReadFile("MERKO.DAT"), old);
  EXPECT_EQ(ReadFile("MERKO.TMP"), FileWithout(3, 1));
}

TEST_F(DeleteStopTest, FullDiskWhileCopyingStopsWithCode101) {
  WriteFile("MERKO.DAT", SampleFile(400));
  testing::ChildResult child = DeleteInChild(400, [] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{694 * 100 + 50, RLIM_INFINITY};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  });
  EXPECT_EQ(child.Status, 101);
  EXPECT_EQ(child.Output, "Runtime error 101 at 0004:0036.\n");
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(400));
  EXPECT_EQ(ReadFile("MERKO.TMP")->size(), 694u * 100 + 50);
}

TEST_F(DeleteStopTest, ReadOnlyDirectoryStopsBeforeTheTaskFileIsTouched) {
  WriteFile("MERKO.DAT", SampleFile(3));
  std::filesystem::permissions("MERKO.DAT", std::filesystem::perms(0666));
  std::filesystem::permissions(directory.Path(), std::filesystem::perms(0555));
  testing::ChildResult child = DeleteInChild(2, testing::BecomeUnprivileged);
  std::filesystem::permissions(directory.Path(), std::filesystem::perms(0755));
  EXPECT_EQ(child.Status, 5);
  EXPECT_EQ(child.Output, "Runtime error 005 at 0004:0031.\n");
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(3));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

TEST_F(DeleteStopTest, ReadOnlyTaskFileIsNotOpenedAndNothingHappens) {
  WriteFile("MERKO.DAT", SampleFile(3));
  std::filesystem::permissions(directory.Path(), std::filesystem::perms(0755));
  std::filesystem::permissions("MERKO.DAT", std::filesystem::perms(0444));
  testing::ChildResult child = DeleteInChild(2, testing::BecomeUnprivileged);
  EXPECT_EQ(child.Status, 0);
  EXPECT_EQ(child.Output, "");
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(3));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

}  // namespace
}  // namespace merko
