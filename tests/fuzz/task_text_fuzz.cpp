// The task store's text form: any bytes read as a text of systems (what --import and --solve
// read), and every system read written out and read again.
//
// Properties on every input:
// - Every error names a line of the text (1 to the number of lines), in order, with a message of
//   printable UTF-8 that ends in its English bracket; no two errors share a line.
// - Every system read has 2 to 9 variables and a title of at most 32 characters, starts on a line
//   of the text that begins with "Titel:", lies before the next system's line, and has 0 in every
//   cell outside the system.
// - A system read, written in the text form and read again, gives the same record byte for byte
//   and no error, and its text written again is the same text.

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
  merko::Utf8Decoder decoder;
  std::size_t i = 0;
  while (i < text.size()) {
    auto step = decoder.Start(static_cast<unsigned char>(text[i++]));
    while (step == merko::Utf8Decoder::Step::More && i < text.size()) {
      step = decoder.Next(static_cast<unsigned char>(text[i++]));
    }
    if (step != merko::Utf8Decoder::Step::Done || decoder.Character() < 0x20) return false;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  merko::fuzz::subject = text;
  const std::vector<std::string_view> lines = Lines(text);
  const auto lineCount = static_cast<int>(lines.size());
  const merko::TaskText read = merko::ReadTaskText(text);

  int previous = 0;
  for (const merko::TextError& error : read.Errors) {
    Check(error.Line >= 1 && error.Line <= lineCount, "an error names a line of the text");
    Check(error.Line > previous, "errors come in line order, one a line");
    previous = error.Line;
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
    Check(titleLine.starts_with("Titel:"), "a system starts at its title line");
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
  return 0;
}
