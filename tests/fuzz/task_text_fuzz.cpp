// The task store's text form: any bytes read as a text of systems (what --import and --solve
// read), and every system read written out and read again.
//
// Properties on every input:
// - Every error names a line of the text (1 to the number of lines), in order, with a message of
//   printable UTF-8 that ends in its English bracket; two errors share a line only at a title
//   line, the first being the unfinished system's before it.
// - Every system read has 2 to 9 variables and a title of at most 32 characters, starts on a line
//   of the text that begins with "Titel:", or, with an empty title, on any other line (its first
//   equation), lies before the next system's line, and has 0 in every cell outside the system.
// - A system read, written in the text form and read again, gives the same record byte for byte
//   and no error, and its text written again is the same text.
// - Read in pieces (of a size the input's length chooses), as --import and --solve read a pipe,
//   the text gives the same systems and errors as read whole.
// - A text with a NUL byte or bytes that are not UTF-8 gives "keine Textdatei" as its last
//   error, and no system after that line; a text without either never does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/utf8.h"
#include "fuzz/fuzz_check.h"
#include "store/task_record.h"
#include "store/task_text.h"

namespace {

using merko::fuzz::Check;

// The lines of the text as the reader counts them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

bool PrintableUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const merko::Utf8Character next = merko::NextCharacter(text, i);
    if (!next.Whole || next.Character < 0x20) return false;
    i += next.Size;
  }
  return true;
}

void CheckRecord(const merko::TaskRecord& record) {
  const int n = record.VarCount;
  Check(n >= 2 && n <= merko::kMaxVariables, "a system has 2 to 9 variables");
  Check(record.TitleLength <= merko::kTitleCapacity, "a title has at most 32 characters");
  for (int i = 0; i < merko::kMatrixRows; ++i) {
    for (int j = 0; j < merko::kMatrixColumns; ++j) {
      const bool inside = i >= 1 && i <= n && j >= 1 && j <= n + 1;
      Check(inside || record.Coeffs[i][j] == merko::Real6{}, "cells outside the system are 0");
    }
  }
}

// The text fed in pieces of `piece` bytes: every system's record bytes and line, every error.
std::string ReadInPieces(std::string_view text, std::size_t piece) {
  std::string read;
  merko::TaskTextReader reader(
      [&](const merko::TextTask& task) {
        const merko::TaskRecordBytes bytes = merko::Encode(task.Record);
        read.append(bytes.begin(), bytes.end()).append(std::to_string(task.Line)).append("\n");
      },
      [&](const merko::TextError& error) {
        read.append(std::to_string(error.Line)).append(error.Message).append("\n");
      });
  for (std::size_t at = 0; at < text.size(); at += piece) {
    if (!reader.Feed(text.substr(at, piece))) return read;
  }
  reader.Finish();
  return read;
}

bool IsText(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  merko::Utf8Decoder decoder;
  bool more = false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const auto step = more ? decoder.Next(byte) : decoder.Start(byte);
    if (step == merko::Utf8Decoder::Step::Invalid) return false;
    more = step == merko::Utf8Decoder::Step::More;
  }
  return !more;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  merko::fuzz::subject = text;
  const std::vector<std::string_view> lines = Lines(text);
  const auto lineCount = static_cast<int>(lines.size());
  const merko::TaskText read = merko::ReadTaskText(text);

  int previous = 0;
  std::string_view previousMessage;
  for (const merko::TextError& error : read.Errors) {
    Check(error.Line >= 1 && error.Line <= lineCount, "an error names a line of the text");
    Check(error.Line >= previous, "errors come in line order");
    if (error.Line == previous) {
      const bool unfinished = previousMessage.starts_with("Aufgabe ohne Gleichung") ||
                              (previousMessage.starts_with("Gleichung ") &&
                               previousMessage.find(" fehlt (") != std::string_view::npos);
      Check(unfinished && lines[static_cast<std::size_t>(error.Line - 1)].starts_with("Titel:"),
            "two errors share only a title line that ends an unfinished system", error.Message);
    }
    previous = error.Line;
    previousMessage = error.Message;
    Check(PrintableUtf8(error.Message), "a message is printable UTF-8", error.Message);
    Check(!error.Message.empty() && error.Message.back() == ')', "a message ends in English",
          error.Message);
  }

  previous = 0;
  for (const merko::TextTask& task : read.Tasks) {
    Check(task.Line > previous && task.Line <= lineCount, "systems come in line order");
    previous = task.Line;
    std::string_view titleLine = lines[static_cast<std::size_t>(task.Line - 1)];
    if (task.Line == 1 && titleLine.starts_with("\xEF\xBB\xBF")) titleLine.remove_prefix(3);
    Check(titleLine.starts_with("Titel:") || task.Record.TitleLength == 0,
          "a system starts at its title line, or has none");
    CheckRecord(task.Record);

    const std::string written = merko::TaskTextOf(task.Record);
    const merko::TaskText again = merko::ReadTaskText(written);
    Check(again.Errors.empty() && again.Tasks.size() == 1, "a written system reads back alone",
          written);
    Check(merko::Encode(again.Tasks[0].Record) == merko::Encode(task.Record),
          "a written system reads back byte for byte", written);
    Check(merko::TaskTextOf(again.Tasks[0].Record) == written, "the text is written the same",
          written);
  }

  const std::string whole = ReadInPieces(text, text.size() + 1);
  const std::size_t piece = 1 + size % 4099;
  Check(ReadInPieces(text, piece) == whole, "pieces read as the whole text");
  const bool notText =
      !read.Errors.empty() && read.Errors.back().Message.starts_with("keine Textdatei");
  Check(notText != IsText(text), "only a text that is no text is called so");
  if (notText) {
    Check(read.Tasks.empty() || read.Tasks.back().Line <= read.Errors.back().Line,
          "nothing after the place that is no text is read");
  }
  return 0;
}
