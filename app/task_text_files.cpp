/*
 * Turns a list of text files into one list of tasks and one verdict. Each name is read whole and
 * parsed, and its errors go to the error stream; a bad file clears the verdict but the loop goes
 * on, so one run reports on all the files. Whatever tasks a file with errors yields are appended
 * too, so a caller must look at the result before using them.
 */
#include "app/task_text_files.h"

#include <cerrno>

#include "app/escaped_text.h"
#include "app/failure_text.h"
#include "store/record_file.h"

namespace merko {
namespace {

// The whole stream; the errno value of a failed read (0 when it was read to its end).
int ReadWhole(std::FILE* stream, std::string& text) {
  char piece[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(piece, 1, sizeof piece, stream);
    text.append(piece, n);
    // A short count means end of file or an error; ferror tells the two apart below.
    if (n < sizeof piece) break;
  }
  if (std::ferror(stream) == 0) return 0;
  return errno != 0 ? errno : EIO;
}

// The file's text; false, with the failure reported, when it cannot be read.
bool ReadTextFile(const std::string& name, TextStreams streams, std::string& text) {
  // Cleared so that ReadWhole cannot report a stale value: a failed read that leaves errno at 0
  // becomes EIO.
  errno = 0;
  int error = 0;
  if (name == kStandardInputName) {
    error = ReadWhole(streams.In, text);
  } else if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
    error = ReadWhole(file, text);
    std::fclose(file);
  } else {
    error = errno;
  }
  if (error == 0) return true;
  const std::string line =
      "merko: " + EscapedText(name) + ": " + ReadFailure(IoCodeFromErrno(error, false)) + "\n";
  std::fwrite(line.data(), 1, line.size(), streams.Err);
  return false;
}

}  // namespace

bool ReadTaskTexts(const std::vector<std::string>& names, TextStreams streams,
                   std::vector<TextTask>& tasks) {
  bool sound = true;
  for (const std::string& name : names) {
    std::string text;
    if (!ReadTextFile(name, streams, text)) {
      sound = false;
      continue;
    }
    TaskText read = ReadTaskText(text);
    const std::string shown = EscapedText(name);
    for (const TextError& error : read.Errors) {
      const std::string line =
          shown + ":" + std::to_string(error.Line) + ": " + error.Message + "\n";
      std::fwrite(line.data(), 1, line.size(), streams.Err);
      sound = false;
    }
    tasks.insert(tasks.end(), read.Tasks.begin(), read.Tasks.end());
  }
  return sound;
}

}  // namespace merko
