#include "shell/task_text_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "shell/escaped_text.h"
#include "shell/failure_text.h"
#include "shell/stream_text.h"
#include "store/record_file.h"

namespace merko {
namespace {

// A piece of a text: read(2) hands over what has arrived, so that a system that has come
// through a pipe is answered while the writer still writes.
constexpr std::size_t kPiece = std::size_t{1} << 16;

// Feeds the descriptor to the reader up to its end, to a failed read, or until the reader or
// `stopped` says that the rest is not wanted; the errno value of a failed read, else 0.
int FeedFrom(int fd, TaskTextReader& reader, const bool& stopped) {
  std::array<char, kPiece> piece;
  for (;;) {
    const ssize_t n = read(fd, piece.data(), piece.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    if (n == 0) {
      reader.Finish();
      return 0;
    }
    if (!reader.Feed({piece.data(), static_cast<std::size_t>(n)}) || stopped) return 0;
  }
}

}  // namespace

bool ReadTaskTexts(const std::vector<std::string>& names, TextStreams streams,
                   const TextSystemRead& system) {
  bool sound = true;
  bool stopped = false;
  for (const std::string& name : names) {
    if (stopped) break;
    const std::string shown = EscapedText(name);
    TaskTextReader reader(
        [&](const TextTask& task) {
          if (!stopped && !system(shown, task)) stopped = true;
        },
        [&](const TextError& error) {
          Say(streams.Err, shown + ":" + std::to_string(error.Line) + ": " + error.Message + "\n");
          sound = false;
        });
    int error = 0;
    if (name == kStandardInputName) {
      error = FeedFrom(fileno(streams.In), reader, stopped);
    } else if (const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); fd >= 0) {
      error = FeedFrom(fd, reader, stopped);
      close(fd);
    } else {
      error = errno;
    }
    if (error != 0) {
      Say(streams.Err,
          "merko: " + shown + ": " + ReadFailure(IoCodeFromErrno(error, false)) + "\n");
      sound = false;
    }
  }
  return sound && !stopped;
}

}  // namespace merko
