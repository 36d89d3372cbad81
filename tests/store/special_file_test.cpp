// A task file that is not a regular file (a pipe, a socket, a device, a link to one, a link that
// leads nowhere but round, or a file of one of the kernel's pseudo file systems): the start-up
// leaves it as it is, the save says it cannot save (code 162, as for a directory), the list and
// the delete say nothing, and nothing is ever written to it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/cp437.h"
#include "store/delete_task.h"
#include "store/load_task.h"
#include "store/save_task.h"
#include "store/store_fixture.h"
#include "store/task_file.h"

namespace merko {
namespace {

using testing::FaultyFileSystem;
using testing::ReadFile;
using testing::SampleFile;
using testing::SampleMatrix;
using testing::StatusText;
using Call = FaultyFileSystem::Call;

const std::string kCannotSave = "Speichern nicht möglich ! (Fehler 162)";

// Makes a socket at `path`; the descriptor is left to the end of the test process.
bool MakeSocket(const char* path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  return bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

class SpecialFileTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    RecordMessages();
  }
  // The type of what the name MERKO.DAT is, itself (not followed).
  static std::filesystem::file_type Type() {
    return std::filesystem::symlink_status("MERKO.DAT").type();
  }
};

TEST_F(SpecialFileTest, IsNeitherCreatedNorTouchedNorWritten) {
  struct Case {
    const char* Name;
    std::function<bool()> Make;
  };
  const Case cases[] = {
      {"pipe", [] { return mkfifo("MERKO.DAT", 0666) == 0; }},
      {"link to a pipe",
       [] { return mkfifo("pipe", 0666) == 0 && symlink("pipe", "MERKO.DAT") == 0; }},
      {"socket", [] { return MakeSocket("MERKO.DAT"); }},
      {"link to a character device", [] { return symlink("/dev/full", "MERKO.DAT") == 0; }},
      {"link going round", [] { return symlink("MERKO.DAT", "MERKO.DAT") == 0; }},
  };
  const std::string& cannotSave = kCannotSave;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove("MERKO.DAT");
    std::filesystem::remove("pipe");
    ASSERT_TRUE(c.Make());
    const std::string listing = directory.Listing();
    const auto type = Type();
    // A reader of the pipe, to see whether anything was written into it.
    std::error_code round;  // a link going round has no status
    const bool pipe =
        std::filesystem::status("MERKO.DAT", round).type() == std::filesystem::file_type::fifo;
    int reader = pipe ? open("MERKO.DAT", O_RDONLY | O_NONBLOCK) : -1;

    PrepareTaskFile(taskFile);
    EXPECT_EQ(PendingIoError(), 0);
    FillWorkArea();
    const std::vector<std::string> before = WorkArea();
    messages.clear();
    Matrix m = SampleMatrix(1);
    std::int16_t n = 3;
    EXPECT_FALSE(LoadTask(console, m, n, taskFile));
    DeleteTask(console, taskFile);
    EXPECT_TRUE(messages.empty()) << "the list and the delete say nothing";
    EXPECT_EQ(WorkArea(), before) << "the list and the delete leave the screen as it was";
    EXPECT_EQ(m, SampleMatrix(1));

    terminal.Line("Titel");
    SaveTask(console, SampleMatrix(2), 3, taskFile);
    EXPECT_EQ(messages, std::vector<std::string>{StatusText(cannotSave, cannotSave.size() - 1)});

    EXPECT_EQ(Type(), type);
    EXPECT_EQ(directory.Listing(), listing) << "nothing is created beside it";
    if (reader >= 0) {
      char byte = 0;
      EXPECT_LE(read(reader, &byte, 1), 0) << "something was written into the pipe";
      close(reader);
    }
  }
}

// A task file on one of the kernel's pseudo file systems, which the kernel reports as a regular
// file: as statfs tells before the open, or only as fstatfs tells of what was opened (a file put
// in its place between the two). It is refused like any file that is not regular, before a byte
// of it is read or written. A file system of the disk is a file system like any other.
TEST_F(SpecialFileTest, KernelPseudoFileIsRefusedBeforeAByteIsReadOrWritten) {
  struct Case {
    const char* Name;
    long Type;
    bool OnlyOnceOpen;
    bool Refused;
  };
  const Case cases[] = {
      {"procfs", PROC_SUPER_MAGIC, false, true},
      {"sysfs", SYSFS_MAGIC, false, true},
      {"debugfs", DEBUGFS_MAGIC, false, true},
      {"securityfs", SECURITYFS_MAGIC, false, true},
      {"cgroup2", CGROUP2_SUPER_MAGIC, false, true},
      {"configfs", 0x62656570, false, true},
      {"procfs, seen once open", PROC_SUPER_MAGIC, true, true},
      {"sysfs, seen once open", SYSFS_MAGIC, true, true},
      {"ext4", EXT4_SUPER_MAGIC, false, false},
      {"tmpfs", TMPFS_MAGIC, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testing::WriteFile("MERKO.DAT", SampleFile(2));
    FaultyFileSystem system;
    if (!c.OnlyOnceOpen) system.PathFileSystemType = c.Type;
    system.OpenFileSystemType = c.Type;
    RecordFile file(kTaskRecordSize, system);
    PrepareTaskFile(file);
    ASSERT_EQ(PendingIoError(), 0);
    messages.clear();
    if (c.Refused) {
      Matrix m = SampleMatrix(1);
      std::int16_t n = 3;
      EXPECT_FALSE(LoadTask(console, m, n, file));
      DeleteTask(console, file);
      EXPECT_EQ(m, SampleMatrix(1));
    }
    terminal.Line("Titel");
    SaveTask(console, SampleMatrix(2), 3, file);
    EXPECT_FALSE(file.IsOpen());
    if (c.Refused) {
      EXPECT_EQ(messages,
                std::vector<std::string>{StatusText(kCannotSave, kCannotSave.size() - 1)});
      for (Call call : system.Calls) {
        EXPECT_TRUE(call != Call::ReadAt && call != Call::WriteAt && call != Call::Truncate)
            << static_cast<int>(call);
      }
      EXPECT_EQ(ReadFile("MERKO.DAT"), SampleFile(2));
    } else {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(ReadFile("MERKO.DAT")->size(), 3 * kTaskRecordSize);
    }
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

std::string KernelFile(const char* path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The kernel's own files behind a link, for real, each in a child process: a setting of the
// kernel, in a namespace of the child's own where the superuser may change it without touching
// the machine's, and the name of the running thread, which the thread may always write. Every
// command leaves it as it was, and the save says it cannot save.
TEST_F(SpecialFileTest, LinkToAFileOfTheKernelLeavesItAsItWas) {
  struct Case {
    const char* Name;
    const char* Target;
    bool KernelSetting;
  };
  const Case cases[] = {
      {"domain name", "/proc/sys/kernel/domainname", true},
      {"thread name", "/proc/thread-self/comm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove("MERKO.DAT");
    ASSERT_EQ(symlink(c.Target, "MERKO.DAT"), 0);
    testing::ChildResult child = testing::RunInChild([&] {
      if (c.KernelSetting) {
        if (geteuid() != 0 || unshare(CLONE_NEWUTS) != 0) _exit(90);
        if (setdomainname("merko-test", 10) != 0) _exit(91);
      } else if (prctl(PR_SET_NAME, "merko-test") != 0) {
        _exit(91);
      }
      const std::string before = KernelFile(c.Target);
      PrepareTaskFile(taskFile);
      Matrix m{};
      std::int16_t n = 0;
      (void)LoadTask(console, m, n, taskFile);
      DeleteTask(console, taskFile);
      terminal.Line("Titel");
      SaveTask(console, SampleMatrix(2), 3, taskFile);
      for (const std::string& message : messages) std::printf("%s\n", message.c_str());
      std::printf("%s", KernelFile(c.Target) == before ? "kept" : "changed");
      if (before != "merko-test\n") _exit(92);
    });
    if (child.Status == 90) {
      std::printf("(no namespace of its own here: %s not tried)\n", c.Name);
      continue;
    }
    EXPECT_EQ(child.Status, 0);
    EXPECT_EQ(child.Output, StatusText(kCannotSave, kCannotSave.size() - 1) + "\nkept");
    EXPECT_TRUE(std::filesystem::is_symlink("MERKO.DAT"));
    EXPECT_EQ(directory.Listing(), "MERKO.DAT");
  }
}

}  // namespace
}  // namespace merko
