// Two instances of the program on one task file, as two real processes: every save is kept, each
// deletion happens exactly once and only of the task the user chose, a kill at any moment leaves
// the file whole, and a command that finds the file locked waits and then works on the file as
// the other instance left it.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "store/delete_task.h"
#include "store/load_task.h"
#include "store/save_task.h"
#include "store/store_fixture.h"
#include "store/task_file.h"
#include "store/task_removal.h"

namespace merko {
namespace {

using testing::ReadFile;
using testing::Reap;
using testing::Records;
using testing::RecordString;
using testing::SampleFile;
using testing::SampleRecord;
using testing::Spawn;
using testing::StatusText;
using testing::WriteFile;

// The steps of one instance, without its dialogs: the save of record `seed`, and the delete of
// record k of the list it has just read.
void Save(int seed) {
  RecordFile file(kTaskRecordSize);
  file.Assign("MERKO.Dat");
  if (AppendRecord(file, Encode(SampleRecord(seed))) != 0) _exit(80);
}

Removal ListAndRemove(std::int64_t k) {
  RecordFile file(kTaskRecordSize);
  file.Assign("MERKO.DAT");
  testing::SeeFile(file);
  file.Open();
  if (TakeIoResult() != 0) _exit(81);
  return RemoveTask(file, k);
}

void Remove(std::int64_t k) {
  if (ListAndRemove(k) != Removal::Removed) _exit(82);
}

TEST(TwoInstancesTest, SavesDuringDeletesAreAllKept) {
  testing::TempDir directory;
  WriteFile("MERKO.DAT", Records(1, 300));
  pid_t saver = Spawn([] {
    for (int seed = 1001; seed <= 1150; ++seed) Save(seed);
  });
  pid_t deleter = Spawn([] {
    for (int i = 0; i < 150; ++i) Remove(1);
  });
  EXPECT_EQ(Reap(saver), 0);
  EXPECT_EQ(Reap(deleter), 0);
  // The deletes took the first records only, the saves stand after the rest in their order.
  EXPECT_TRUE(ReadFile("MERKO.DAT") == Records(151, 300) + Records(1001, 1150));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

// Each instance lists and deletes the first task, again and again. A delete whose list the other
// replaced in between deletes nothing; every other takes exactly the first record.
TEST(TwoInstancesTest, DeletesAtOnceEachHappenOnce) {
  testing::TempDir directory;
  WriteFile("MERKO.DAT", Records(1, 300));
  // The exit status is the number of records the instance deleted.
  auto deleter = [] {
    int removed = 0;
    for (int i = 0; i < 100; ++i) {
      Removal removal = ListAndRemove(1);
      if (removal == Removal::Removed) {
        ++removed;
      } else if (removal != Removal::ListChanged) {
        _exit(200);
      }
    }
    _exit(removed);
  };
  pid_t first = Spawn(deleter);
  pid_t second = Spawn(deleter);
  const int removed = Reap(first) + Reap(second);
  ASSERT_LE(removed, 200);
  // A delete finds its list changed only after a delete of the other between its list and its
  // lock: at most one of its own for each of the other's.
  EXPECT_GE(removed, 100);
  EXPECT_TRUE(ReadFile("MERKO.DAT") == Records(removed + 1, 300));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

// An instance killed at a random moment of its saves or deletes, again and again: the task file
// always holds the old records less some of the first and plus some of the saved ones, whole,
// and after a save at most a torn tail.
TEST(TwoInstancesTest, KillAtAnyMomentLeavesTheFileWhole) {
  testing::TempDir directory;
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  const std::string base = Records(1, 200);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    bool saving = round % 2 == 0;
    WriteFile("MERKO.DAT", base);
    pid_t instance = Spawn([saving] {
      for (int i = 0; i < 200; ++i) saving ? Save(1001 + i) : Remove(1);
    });
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    kill(instance, SIGKILL);
    Reap(instance);
    std::string now = ReadFile("MERKO.DAT").value_or("");
    // The kernel may end a write that a SIGKILL interrupts at a page boundary: a save killed in
    // its write leaves part of its record, a torn tail that every reader passes over.
    if (saving) now.resize(now.size() - now.size() % 694);
    ASSERT_EQ(now.size() % 694, 0u);
    int records = static_cast<int>(now.size() / 694);
    if (saving) {
      EXPECT_TRUE(records >= 200 && now == base + Records(1001, 1000 + records - 200));
    } else {
      EXPECT_TRUE(records <= 200 && now == Records(201 - records, 200));
    }
    // A delete killed while copying may leave its temporary file; the next delete removes it.
    std::filesystem::remove("MERKO.TMP");
  }
}

// Another program holding the task file's lock, in a process of its own: it takes the lock, and
// when told to, changes the file by `change` and lets go.
class LockHolder {
 public:
  explicit LockHolder(const std::function<void()>& change) {
    int ready[2];
    int go[2];
    if (pipe(ready) != 0) return;
    if (pipe(go) != 0) return;
    pid_ = Spawn([&] {
      close(ready[0]);
      close(go[1]);
      int fd = open("MERKO.DAT", O_RDWR);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(91);
      if (write(ready[1], "x", 1) != 1) _exit(92);
      char byte = 0;
      if (read(go[0], &byte, 1) != 1) _exit(93);
      change();
      _exit(0);  // the lock goes with the process
    });
    close(ready[1]);
    close(go[0]);
    go_ = go[1];
    char byte = 0;
    ready_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~LockHolder() { (void)Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  [[nodiscard]] bool Ready() const { return ready_; }
  // Lets the holder make its change and end, and waits until it has: the lock is free again. Its
  // exit status: 0 when it made its change.
  int Release() {
    if (go_ >= 0) {
      if (write(go_, "x", 1) != 1) status_ = 94;
      close(go_);
      go_ = -1;
    }
    if (pid_ > 0 && status_ == -2) status_ = Reap(pid_);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  int status_ = -2;
  bool ready_ = false;
};

const std::string kBusy = "Aufgabendatei belegt, bitte warten ... (ESC bricht ab)";

class LockWaitTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    RecordMessages();
  }
};

// The delete asked for record 3; while it waited, the other instance left 2 records.
TEST_F(LockWaitTest, DeleteWaitsAndFindsTheNumberGone) {
  WriteFile("MERKO.DAT", Records(1, 3));
  SeeTaskFile();
  std::optional<LockHolder> holder;
  terminal.Then([&] {
    holder.emplace([] { std::filesystem::resize_file("MERKO.DAT", 2 * kTaskRecordSize); });
    ASSERT_TRUE(holder->Ready());
  });
  terminal.Line("3");
  terminal.Then([&] {
    EXPECT_EQ(Row(25, 1, 79), StatusText(kBusy, kBusy.size()));
    EXPECT_EQ(holder->Release(), 0);
  });
  DeleteTask(console, taskFile);
  ASSERT_TRUE(holder.has_value());
  EXPECT_EQ(holder->Release(), 0);
  const std::string text = "Aufgabe existiert nicht !";
  EXPECT_EQ(messages, std::vector<std::string>{StatusText(text, text.size())});
  EXPECT_EQ(ReadFile("MERKO.DAT"), Records(1, 2));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

// The other instance changed the file while this one waited for it. A save works on the file the
// other left, so that neither the other's deletion is undone nor a save lost with the old file; a
// delete takes the record it named after the other's save, and nothing after the other's delete,
// which may have given the number to another task.
TEST_F(LockWaitTest, CommandsWaitAndWorkOnTheFileTheOtherLeft) {
  auto replace = [] {
    WriteFile("other", Records(2, 4));
    std::filesystem::rename("other", "MERKO.DAT");
  };
  auto append = [] {
    std::ofstream out("MERKO.DAT", std::ios::binary | std::ios::app);
    out << RecordString(SampleRecord(5));
  };
  const std::string listChanged = "Aufgabenliste hat sich geändert, nichts entfernt !";
  struct Case {
    const char* What;
    std::function<void()> Change;
    bool Saving;
    std::string After;
    std::vector<std::string> Messages;
  };
  const Case cases[] = {
      {"delete after a delete",
       replace,
       false,
       Records(2, 4),
       {StatusText(listChanged, listChanged.size() - 1)}},
      {"delete after a save", append, false, Records(2, 5), {}},
      {"save after a delete", replace, true, Records(2, 4) + RecordString(SampleRecord(9)), {}},
      {"save after a save", append, true, Records(1, 5) + RecordString(SampleRecord(9)), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile("MERKO.DAT", Records(1, 4));
    SeeTaskFile();
    messages.clear();
    std::optional<LockHolder> holder;
    terminal.Then([&] {
      holder.emplace(c.Change);
      ASSERT_TRUE(holder->Ready());
    });
    terminal.Line(c.Saving ? "Aufgabe 9" : "1");
    terminal.Then([&] {
      EXPECT_EQ(Row(25, 1, 79), StatusText(kBusy, kBusy.size()));
      EXPECT_EQ(holder->Release(), 0);
    });
    if (c.Saving) {
      SaveTask(console, testing::SampleMatrix(9), 3, taskFile);
    } else {
      DeleteTask(console, taskFile);
    }
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->Release(), 0);
    EXPECT_TRUE(ReadFile("MERKO.DAT") == c.After);
    EXPECT_EQ(messages, c.Messages);
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

// Instance A has started on tasks R1 to R4 and waits at its F4 prompt while instance B, a real
// process, deletes or saves. A's number is one of the list A knows: after B's save it still names
// the same task, after B's delete it may name another, and A deletes nothing.
TEST_F(LockWaitTest, ADeleteTakesOnlyTheTaskItsUserChose) {
  const std::string listChanged = "Aufgabenliste hat sich geändert, nichts entfernt !";
  const std::vector<std::string> changed = {StatusText(listChanged, listChanged.size() - 1)};
  struct Case {
    const char* What;
    std::function<void()> Other;
    const char* Typed;
    std::string After;
    std::vector<std::string> Messages;
  };
  const Case cases[] = {
      {"B deletes task 1, A types 3", [] { Remove(1); }, "3", Records(2, 4), changed},
      {"B deletes task 2, A types 2", [] { Remove(2); }, "2",
       RecordString(SampleRecord(1)) + Records(3, 4), changed},
      {"B deletes task 1, A types 4", [] { Remove(1); }, "4", Records(2, 4), changed},
      {"B saves, A types 3", [] { Save(5); }, "3", Records(1, 2) + Records(4, 5), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile("MERKO.DAT", Records(1, 4));
    PrepareTaskFile(taskFile);
    messages.clear();
    terminal.Then([&] { EXPECT_EQ(Reap(Spawn(c.Other)), 0); });
    terminal.Line(c.Typed);
    DeleteTask(console, taskFile);
    EXPECT_TRUE(ReadFile("MERKO.DAT") == c.After);
    EXPECT_EQ(messages, c.Messages);
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

// After a delete that found its list changed, the next list shows the file as it now is, and its
// numbers are the ones a delete then takes.
TEST_F(LockWaitTest, TheNextListGivesTheNumbersAgain) {
  WriteFile("MERKO.DAT", Records(1, 4));
  PrepareTaskFile(taskFile);
  pid_t other = Spawn([] { Remove(1); });
  ASSERT_EQ(Reap(other), 0);
  terminal.Line("1");
  DeleteTask(console, taskFile);
  EXPECT_TRUE(ReadFile("MERKO.DAT") == Records(2, 4));
  // F3: N to the edition question, the list of R2 to R4, -1 back to the menu.
  Matrix m{};
  std::int16_t n = 0;
  terminal.Key('n')
      .Then([this] {
        EXPECT_EQ(Row(6, 2, 46), std::string(9, ' ') + "2" + std::string(26, ' ') + "Aufgabe 3");
      })
      .Line("-1");
  EXPECT_FALSE(LoadTask(console, m, n, taskFile));
  messages.clear();
  terminal.Line("2");
  DeleteTask(console, taskFile);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(ReadFile("MERKO.DAT") == RecordString(SampleRecord(2)) + Records(4, 4));
}

// A program that is no instance replaces the task file at every lock, taking no lock itself (the
// first 1000 times): the name never stays on the file a command has locked, and nothing is
// waited for. The save reports a failure and the delete stops, rather than go round while that
// lasts; neither writes anything.
TEST_F(LockWaitTest, CommandsGiveUpOnAFileReplacedWithoutTheLock) {
  using Call = testing::FaultyFileSystem::Call;
  struct Case {
    const char* What;
    bool Saving;
  };
  const Case cases[] = {{"save", true}, {"delete", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile("MERKO.DAT", Records(1, 3));
    auto run = [&] {
      testing::FaultyFileSystem system;
      int replacements = 0;
      system.BeforeCall = [&](Call call) {
        if (call != Call::Lock || replacements++ >= 1000) return;
        WriteFile("other", Records(1, 3));
        std::filesystem::rename("other", "MERKO.DAT");
      };
      RecordFile file(kTaskRecordSize, system);
      file.Assign("MERKO.DAT");
      if (c.Saving) {
        EXPECT_EQ(AppendRecord(file, Encode(SampleRecord(9))), 162);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_LT(replacements, 1000);
        return;
      }
      file.Open();
      ASSERT_EQ(TakeIoResult(), 0);
      (void)RemoveTask(file, 1);
    };
    if (c.Saving) {
      run();
    } else {
      testing::ChildResult child = testing::RunInChild(run);
      EXPECT_EQ(child.Status, 162);
      EXPECT_EQ(child.Output, "Runtime error 162 at 0004:003F.\n");
    }
    EXPECT_TRUE(ReadFile("MERKO.DAT") == Records(1, 3));
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

// Whether another instance could take a lock (LOCK_SH or LOCK_EX) on the task file right now.
bool OthersMayLock(int operation) {
  int fd = open("MERKO.DAT", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool granted = flock(fd, operation | LOCK_NB) == 0;
  close(fd);
  return granted;
}

// What another instance may do at each step: read beside a list or a load, nothing beside a save's
// write or a delete's copy and rename, and everything while a command waits for a key.
TEST_F(LockWaitTest, LocksAreHeldWhileTheFileIsWorkedAndNeverWhileAKeyIsAwaited) {
  using Call = testing::FaultyFileSystem::Call;
  struct Case {
    const char* What;
    std::function<void(RecordFile&)> Command;
    Call At;
    bool SharedAllowed;
  };
  auto deleteSecond = [this](RecordFile& file) {
    terminal.Line("2");
    DeleteTask(console, file);
  };
  const Case cases[] = {
      {"list and load",
       [this](RecordFile& file) {
         Matrix m{};
         std::int16_t n = 0;
         terminal.Key('n').Line("0");
         terminal.Then([] { EXPECT_TRUE(OthersMayLock(LOCK_EX)) << "at the second prompt"; });
         terminal.Line("19");
         (void)LoadTask(console, m, n, file);
       },
       Call::ReadAt, true},
      {"save",
       [this](RecordFile& file) {
         terminal.Line("neu");
         SaveTask(console, testing::SampleMatrix(5), 3, file);
       },
       Call::WriteAt, false},
      {"delete copy", deleteSecond, Call::WriteAt, false},
      {"delete rename", deleteSecond, Call::Rename, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile("MERKO.DAT", Records(1, 20));
    testing::FaultyFileSystem system;
    int probes = 0;
    system.BeforeCall = [&](Call call) {
      if (call != c.At) return;
      ++probes;
      EXPECT_FALSE(OthersMayLock(LOCK_EX));
      EXPECT_EQ(OthersMayLock(LOCK_SH), c.SharedAllowed);
    };
    RecordFile file(kTaskRecordSize, system);
    file.Assign("MERKO.Dat");
    testing::SeeFile(file);
    terminal.Then([] { EXPECT_TRUE(OthersMayLock(LOCK_EX)) << "at the first prompt"; });
    c.Command(file);
    EXPECT_GE(probes, 1);
    EXPECT_TRUE(OthersMayLock(LOCK_EX)) << "after the command";
  }
}

}  // namespace
}  // namespace merko
