// A task file that is not a regular file (a pipe, a socket, a device, a link to one, or a link
// that leads nowhere but round): the start-up leaves it as it is, the save says it cannot save
// (code 162, as for a directory), the list and the delete say nothing, and nothing is ever
// written to it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "console/cp437.h"
#include "store/delete_task.h"
#include "store/load_task.h"
#include "store/save_task.h"
#include "store/store_fixture.h"
#include "store/task_file.h"

namespace merko {
namespace {

using testing::SampleMatrix;
using testing::StatusText;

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
  const std::string cannotSave = "Speichern nicht möglich ! (Fehler 162)";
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

}  // namespace
}  // namespace merko
