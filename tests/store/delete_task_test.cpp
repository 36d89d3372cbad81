#include "store/delete_task.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "store/store_fixture.h"
#include "store/task_removal.h"

namespace merko {
namespace {

using testing::ReadFile;
using testing::RecordString;
using testing::SampleFile;
using testing::SampleRecord;
using testing::StatusText;
using testing::TornTailMessage;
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
  // F4 after a list of the file as it is now.
  void Delete() {
    SeeTaskFile();
    DeleteTask(console, taskFile);
  }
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

// A torn tail is passed over: the delete says so once before its prompt, counts the tasks before
// the tail, and the new file is without it. Answered with 0, the file stays as it was.
TEST_F(DeleteTaskTest, TornTailIsPassedOverAndCutOff) {
  struct Case {
    const char* What;
    std::string Tail;
    const char* Answer;
  };
  const std::string back = StatusText("Zurück zum Menü ! ", 18);
  const Case cases[] = {
      {"partial record", std::string(114, 'p'), "2"},
      {"zero record", testing::ZeroRecords(), "2"},
      {"zero records and a partial one", testing::ZeroRecords(3) + std::string(5, '\0'), "2"},
      {"partial record, the last task", std::string(114, 'p'), "3"},
      {"partial record, nothing deleted", std::string(114, 'p'), "0"},
      // The bound of the answer is the count of the tasks: 4 is refused.
      {"zero record, beyond the tasks", testing::ZeroRecords(), "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string file = SampleFile(3) + c.Tail;
    WriteFile("MERKO.DAT", file);
    messages.clear();
    const std::size_t bells = terminal.Bells().size();
    terminal.Line(c.Answer);
    if (std::string(c.Answer) == "4") terminal.Line("0");
    Delete();
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
    if (std::string(c.Answer) == "2" || std::string(c.Answer) == "3") {
      EXPECT_EQ(ReadFile("MERKO.DAT"), FileWithout(3, std::stoi(c.Answer)));
      EXPECT_EQ(messages, std::vector<std::string>{TornTailMessage()});
    } else {
      EXPECT_EQ(ReadFile("MERKO.DAT"), file);
      EXPECT_EQ(messages, (std::vector<std::string>{TornTailMessage(), back}));
      if (std::string(c.Answer) == "4") {
        EXPECT_EQ(terminal.Bells().size() - bells, 2u + 1 + 2);
      }
    }
  }
}

// Zero records before a task that is not zero are tasks, deleted as any other; a whole record
// at the end that is not all zero is a task too.
TEST_F(DeleteTaskTest, ZeroRecordsBeforeATaskAreTasks) {
  TaskRecordBytes almostZero{};
  almostZero[693] = 1;
  const std::string last(almostZero.begin(), almostZero.end());
  WriteFile("MERKO.DAT", testing::ZeroRecords(2) + SampleFile(1) + last);
  terminal.Line("3");
  Delete();
  EXPECT_EQ(ReadFile("MERKO.DAT"), testing::ZeroRecords(2) + last);
  EXPECT_TRUE(messages.empty());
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

// The replacement keeps what the task file was: its mode, whatever the process's mask, and its
// owner and group where the process may give them.
TEST_F(DeleteTaskTest, KeepsTheTaskFilesMode) {
  const mode_t mask = umask(022);
  for (mode_t mode : {0600, 0640, 0664, 0606}) {
    SCOPED_TRACE(mode);
    WriteFile("MERKO.DAT", SampleFile(3));
    ASSERT_EQ(chmod("MERKO.DAT", mode), 0);
    terminal.Line("1");
    Delete();
    EXPECT_EQ(ReadFile("MERKO.DAT"), FileWithout(3, 1));
    struct stat info {};
    ASSERT_EQ(stat("MERKO.DAT", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
  umask(mask);
}

TEST_F(DeleteTaskTest, TaskFileOfAnotherUserKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
  WriteFile("MERKO.DAT", SampleFile(3));
  ASSERT_EQ(chown("MERKO.DAT", 65534, 65534), 0);
  terminal.Line("2");
  Delete();
  EXPECT_EQ(ReadFile("MERKO.DAT"), FileWithout(3, 2));
  struct stat info {};
  ASSERT_EQ(stat("MERKO.DAT", &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
}

// A task file that is a link keeps the link: the file it leads to loses the record, and the
// temporary file is made beside that file and gone again.
TEST_F(DeleteTaskTest, LinkedTaskFileStaysALink) {
  std::filesystem::create_directory("shared");
  const std::string absolute = (directory.Path() / "shared" / "tasks.dat").string();
  struct Case {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Links;  // name, text
  };
  const Case cases[] = {
      {"relative", {{"MERKO.DAT", "shared/tasks.dat"}}},
      {"absolute", {{"MERKO.DAT", absolute}}},
      {"chain", {{"MERKO.DAT", "next"}, {"next", "shared/tasks.dat"}}},
      {"other spelling", {{"merko.dat", "shared/tasks.dat"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    for (const auto& [name, text] : c.Links) std::filesystem::remove(name);
    WriteFile("shared/tasks.dat", SampleFile(3));
    for (const auto& [name, text] : c.Links) std::filesystem::create_symlink(text, name);
    const std::string listing = directory.Listing();
    terminal.Line("2");
    Delete();
    EXPECT_EQ(ReadFile("shared/tasks.dat"), FileWithout(3, 2));
    for (const auto& [name, text] : c.Links) {
      ASSERT_TRUE(std::filesystem::is_symlink(name)) << name;
      EXPECT_EQ(std::filesystem::read_symlink(name).string(), text);
    }
    EXPECT_EQ(directory.Listing(), listing);
    EXPECT_FALSE(std::filesystem::exists("shared/MERKO.TMP"));
    for (const auto& [name, text] : c.Links) std::filesystem::remove(name);
  }
}

TEST_F(DeleteTaskTest, DanglingLinkEndsSilentlyAndStays) {
  std::filesystem::create_symlink("nowhere/tasks.dat", "MERKO.DAT");
  const std::vector<std::string> before = WorkArea();
  terminal.Line("1");
  Delete();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(WorkArea(), before);
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  EXPECT_EQ(std::filesystem::read_symlink("MERKO.DAT").string(), "nowhere/tasks.dat");
}

// No spelling of the temporary name is written through: each is removed, whatever it is, and a
// file it leads to keeps its bytes.
TEST_F(DeleteTaskTest, PlantedTemporaryNamesNeverReachTheirVictim) {
  const std::string victim = "victim bytes";
  struct Case {
    const char* Spelling;
    bool Symbolic;
  };
  const Case cases[] = {{"merko.tmp", true},  {"merko.tmp", false}, {"MERKO.TMP", true},
                        {"MERKO.TMP", false}, {"Merko.Tmp", true},  {"MERKO.tmp", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Spelling) + (c.Symbolic ? ", symbolic" : ", hard"));
    WriteFile("MERKO.DAT", SampleFile(4));
    WriteFile("victim", victim);
    if (std::string(c.Spelling) != "MERKO.TMP") WriteFile("MERKO.TMP", "left over");
    if (c.Symbolic) {
      std::filesystem::create_symlink("victim", c.Spelling);
    } else {
      std::filesystem::create_hard_link("victim", c.Spelling);
    }
    terminal.Line("3");
    Delete();
    EXPECT_EQ(ReadFile("victim"), victim);
    EXPECT_FALSE(std::filesystem::is_symlink("MERKO.DAT"));
    EXPECT_EQ(ReadFile("MERKO.DAT"), FileWithout(4, 3));
    EXPECT_EQ(directory.Listing(), "MERKO.DAT victim");
    std::filesystem::remove("victim");
  }
}

// The I/O error stops. After each the task file holds all its old records, and no MERKO.TMP is
// left.
class DeleteStopTest : public DeleteTaskTest {
 protected:
  // Deletes record `k` in a child process with `prepare` applied there first.
  testing::ChildResult DeleteInChild(int k, const std::function<bool()>& prepare) {
    return testing::RunInChild([&] {
      if (!prepare()) _exit(90);
      terminal.Line(std::to_string(k));
      Delete();
      for (const std::string& message : messages) std::printf("%s\n", message.c_str());
    });
  }
};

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
  EXPECT_EQ(directory.Listing(), "MERKO.DAT") << "the copy is removed before the stop";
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

TEST_F(DeleteStopTest, LinkToADirectoryThatCannotTakeTheTemporaryFileStops) {
  std::filesystem::permissions(directory.Path(), std::filesystem::perms(0755));
  std::filesystem::create_directory("shared");
  WriteFile("shared/tasks.dat", SampleFile(3));
  std::filesystem::permissions("shared/tasks.dat", std::filesystem::perms(0666));
  std::filesystem::permissions("shared", std::filesystem::perms(0555));
  std::filesystem::create_symlink("shared/tasks.dat", "MERKO.DAT");
  testing::ChildResult child = DeleteInChild(2, testing::BecomeUnprivileged);
  std::filesystem::permissions("shared", std::filesystem::perms(0755));
  EXPECT_EQ(child.Status, 5);
  EXPECT_EQ(child.Output, "Runtime error 005 at 0004:0031.\n");
  EXPECT_EQ(ReadFile("shared/tasks.dat"), SampleFile(3));
  EXPECT_TRUE(std::filesystem::is_symlink("MERKO.DAT"));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT shared");
}

// A task file that may not be written is not opened for a delete, and the delete says why.
TEST_F(DeleteStopTest, ReadOnlyTaskFileIsReportedAndKept) {
  WriteFile("MERKO.DAT", SampleFile(3));
  std::filesystem::permissions(directory.Path(), std::filesystem::perms(0755));
  std::filesystem::permissions("MERKO.DAT", std::filesystem::perms(0444));
  testing::ChildResult child = DeleteInChild(2, testing::BecomeUnprivileged);
  EXPECT_EQ(child.Status, 0);
  const std::string text = "Löschen nicht möglich ! (Fehler 5)";
  EXPECT_EQ(child.Output, StatusText(text, text.size() - 2) + "\n");
  EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(3));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

// A 2 GiB file, sparse, of two tasks and then zeros: the zeros are a torn tail, passed over, and
// the delete writes the one task left.
TEST_F(DeleteTaskTest, HugeTornTailIsCutOff) {
  const std::uintmax_t size = std::uintmax_t{1} << 31;
  ASSERT_NE(size % 694, 0u);
  WriteFile("MERKO.DAT", SampleFile(2));
  std::filesystem::resize_file("MERKO.DAT", size);
  terminal.Line("1");
  Delete();
  EXPECT_EQ(ReadFile("MERKO.DAT"), RecordString(SampleRecord(2)));
  EXPECT_EQ(messages, std::vector<std::string>{TornTailMessage()});
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

// Another process keeps planting MERKO.TMP as a link to a file of its choice, hard and symbolic
// in turn, while deletes run one after another: each delete either removes its
// record or stops without a change, the task file stays a plain file, and the victim keeps its
// bytes.
TEST_F(DeleteStopTest, ReplantedTemporaryNameNeverReachesItsVictim) {
  const int count = 400;
  const int deletes = 300;
  WriteFile("MERKO.DAT", SampleFile(count));
  const std::string victim = "victim bytes";
  WriteFile("victim", victim);
  pid_t planter = testing::Spawn([] {
    // Now at full speed, now with pauses, so that some deletes find the name and some do not.
    for (unsigned turn = 0;; ++turn) {
      if (turn % 2 == 0) {
        (void)symlink("victim", "MERKO.TMP");
      } else {
        (void)link("victim", "MERKO.TMP");
      }
      if (turn % 64 >= 32) usleep(turn % 7 * 50);
    }
  });
  int removed = 0;
  int stopped = 0;
  for (int i = 0; i < deletes; ++i) {
    testing::ChildResult child = testing::RunInChild([] {
      RecordFile file(kTaskRecordSize);
      file.Assign("MERKO.DAT");
      testing::SeeFile(file);
      file.Open();
      if (TakeIoResult() != 0) _exit(91);
      if (RemoveTask(file, 1) != Removal::Removed) _exit(92);
    });
    if (child.Status == 0) {
      ++removed;
    } else {
      ++stopped;
      EXPECT_EQ(child.Status, 162) << child.Output;
    }
  }
  kill(planter, SIGKILL);
  (void)testing::Reap(planter);
  EXPECT_EQ(removed + stopped, deletes);
  EXPECT_EQ(ReadFile("victim"), victim);
  EXPECT_FALSE(std::filesystem::is_symlink("MERKO.DAT"));
  EXPECT_TRUE(ReadFile("MERKO.DAT") == testing::Records(removed + 1, count));
}

}  // namespace
}  // namespace merko
