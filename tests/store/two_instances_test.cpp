// Two instances of the program on one task file, as two real processes: every save is kept, each
// deletion happens exactly once, a kill at any moment leaves the file whole, and a command that
// finds the file locked waits and then works on the file as the other instance left it.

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

// The steps of one instance, without its dialogs: the save of record `seed` and the delete of
// record k.
void Save(int seed) {
  RecordFile file(kTaskRecordSize);
  file.Assign("MERKO.Dat");
  if (AppendRecord(file, Encode(SampleRecord(seed))) != 0) _exit(80);
}

void Remove(std::int64_t k) {
  RecordFile file(kTaskRecordSize);
  file.Assign("MERKO.DAT");
  file.Open();
  if (TakeIoResult() != 0) _exit(81);
  if (RemoveTask(file, k) != Removal::Removed) _exit(82);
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

TEST(TwoInstancesTest, DeletesAtOnceEachHappenOnce) {
  testing::TempDir directory;
  WriteFile("MERKO.DAT", Records(1, 300));
  auto deleter = [] {
    for (int i = 0; i < 100; ++i) Remove(1);
  };
  pid_t first = Spawn(deleter);
  pid_t second = Spawn(deleter);
  EXPECT_EQ(Reap(first), 0);
  EXPECT_EQ(Reap(second), 0);
  EXPECT_TRUE(ReadFile("MERKO.DAT") == Records(201, 300));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

// An instance killed at a random moment of its saves or deletes, again and again: the task file
// always holds the old records less some of the first and plus some of the saved ones, whole.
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

// Another instance holding the task file's lock, in a process of its own: it takes the lock,
// waits until this process waits for it, changes the file by `change` and lets go.
class LockHolder {
 public:
  explicit LockHolder(const std::function<void()>& change) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_t waiter = getpid();
    pid_ = Spawn([&] {
      close(ready[0]);
      int fd = open("MERKO.DAT", O_RDWR);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(91);
      if (write(ready[1], "x", 1) != 1) _exit(92);
      if (!WaitForWaiter(waiter)) _exit(93);
      change();
      _exit(0);  // the lock goes with the process
    });
    close(ready[1]);
    char byte = 0;
    ready_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~LockHolder() {
    if (pid_ > 0 && status_ == -2) (void)End();
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  [[nodiscard]] bool Ready() const { return ready_; }
  // The holder's exit status: 0 when it saw the wait and made its change.
  int End() {
    if (status_ == -2) status_ = Reap(pid_);
    return status_;
  }

 private:
  // Until the kernel's table of locks shows `pid` waiting for a lock, within a deadline.
  static bool WaitForWaiter(pid_t pid) {
    const std::string mark = " " + std::to_string(pid) + " ";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream locks("/proc/locks");
      for (std::string line; std::getline(locks, line);) {
        if (line.find("->") != std::string::npos && line.find(mark) != std::string::npos) {
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  pid_t pid_ = -1;
  int status_ = -2;
  bool ready_ = false;
};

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
  std::optional<LockHolder> holder;
  terminal.Then([&] {
    holder.emplace([] { std::filesystem::resize_file("MERKO.DAT", 2 * kTaskRecordSize); });
    ASSERT_TRUE(holder->Ready());
  });
  terminal.Line("3");
  DeleteTask(console, taskFile);
  ASSERT_TRUE(holder.has_value());
  EXPECT_EQ(holder->End(), 0);
  const std::string text = "Aufgabe existiert nicht !";
  EXPECT_EQ(messages, std::vector<std::string>{StatusText(text, text.size())});
  EXPECT_EQ(ReadFile("MERKO.DAT"), Records(1, 2));
  EXPECT_EQ(directory.Listing(), "MERKO.DAT");
}

// The other instance replaced the file by its own delete meanwhile: each command works on the new
// file, so that neither the other's deletion is undone nor a save lost with the old file.
TEST_F(LockWaitTest, CommandsWaitAndWorkOnTheFileTheOtherLeft) {
  auto replace = [] {
    WriteFile("other", Records(2, 4));
    std::filesystem::rename("other", "MERKO.DAT");
  };
  auto append = [] {
    std::ofstream out("MERKO.DAT", std::ios::binary | std::ios::app);
    out << RecordString(SampleRecord(5));
  };
  struct Case {
    const char* What;
    std::function<void()> Change;
    bool Saving;
    std::string After;
  };
  const Case cases[] = {
      {"delete after a delete", replace, false, Records(3, 4)},
      {"save after a delete", replace, true, Records(2, 4) + RecordString(SampleRecord(9))},
      {"save after a save", append, true, Records(1, 5) + RecordString(SampleRecord(9))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile("MERKO.DAT", Records(1, 4));
    std::optional<LockHolder> holder;
    terminal.Then([&] {
      holder.emplace(c.Change);
      ASSERT_TRUE(holder->Ready());
    });
    if (c.Saving) {
      terminal.Line("Aufgabe 9");
      SaveTask(console, testing::SampleMatrix(9), 3, taskFile);
    } else {
      terminal.Line("1");
      DeleteTask(console, taskFile);
    }
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->End(), 0);
    EXPECT_TRUE(ReadFile("MERKO.DAT") == c.After);
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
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
    terminal.Then([] { EXPECT_TRUE(OthersMayLock(LOCK_EX)) << "at the first prompt"; });
    c.Command(file);
    EXPECT_GE(probes, 1);
    EXPECT_TRUE(OthersMayLock(LOCK_EX)) << "after the command";
  }
}

}  // namespace
}  // namespace merko
