#include "shell/solve_text.h"

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "console/io_error.h"
#include "console/printer.h"
#include "console/report_channel.h"
#include "console/silent_terminal.h"
#include "shell/exact_lines.h"
#include "shell/solve_json.h"
#include "shell/task_text_files.h"
#include "solver/report.h"
#include "solver/solve.h"
#include "store/task_text.h"

namespace merko {
namespace {

// The line before the report of a system with a title.
constexpr std::string_view kTaskLine = "Aufgabe: ";

const std::string kOverflow =
    std::string(kOverflowText) + " (" + std::string(kOverflowGloss) + ")\n";

// The printer whose sheets are standard output: each job, when it is finished, as the spooler
// would get it (code page 437 made UTF-8), with the control codes of a text file: the bell the
// trace rings at a row exchange goes, and no other code reaches a terminal.
class OutputPrinter final : public Printer {
 public:
  explicit OutputPrinter(std::FILE* out) : out_(out) {}
  std::uint8_t Status() override { return kPrinterReady; }
  int Write(std::string_view text) override {
    job_ += text;
    return 0;
  }
  int Finish() override {
    const std::string text = PrintableText(job_, Controls::TextFile);
    job_.clear();
    std::fwrite(text.data(), 1, text.size(), out_);
    return std::ferror(out_) != 0 ? DeviceWriteFault : 0;
  }
  void Drop() override { job_.clear(); }

 private:
  std::FILE* out_;
  std::string job_;
};

}  // namespace

int SolveTexts(const std::vector<std::string>& texts, int decimals, bool trace, TextStreams streams,
               SolveForm form) {
  SilentTerminal terminal;
  Console console(terminal);
  OutputPrinter printer(streams.Out);
  ReportChannel channel(console, printer);
  channel.BindToPrinter();
  // A JSON line holds the result, not the way to it.
  const ReportSettings report{channel, channel.OutputKind(), trace && !form.Json, decimals};
  bool overflow = false;
  bool written = true;
  // Each system is solved as soon as it is read, and its report handed on at once: a reader at
  // the other end of a pipe has it before the input ends.
  const bool sound =
      ReadTaskTexts(texts, streams, [&](const std::string& name, const TextTask& task) {
        const Matrix& entered = task.Record.Coeffs;
        const SolveResult result = SolveSystem(console, report, entered, task.Record.VarCount);
        const std::string title = TitleGlyphs(task.Record);
        if (form.Json) {
          channel.DropJob();
          const std::string line = SolveJsonLine(title, entered, result);
          std::fwrite(line.data(), 1, line.size(), streams.Out);
        }
        if (result.Overflowed()) {
          // No sheet for a result beyond the range: the title and any trace so far go.
          channel.DropJob();
          std::string line = name + ":" + std::to_string(task.Line) + ": ";
          line += kOverflow;
          std::fwrite(line.data(), 1, line.size(), streams.Err);
          overflow = true;
          return true;
        }
        if (!form.Json) {
          if (!title.empty()) {
            const std::string named = std::string(kTaskLine) + title + "\n";
            std::fwrite(named.data(), 1, named.size(), streams.Out);
          }
          ReportSolution(console, report, entered, result);
          written = channel.FinishJob() == 0;
          if (form.Exact) {
            const std::string exact = ExactLines(result);
            std::fwrite(exact.data(), 1, exact.size(), streams.Out);
          }
        }
        written = written && std::fflush(streams.Out) == 0 && std::ferror(streams.Out) == 0;
        return written;
      });
  if (!written || std::fflush(streams.Out) != 0 || std::ferror(streams.Out) != 0) {
    return SayOutputFailed(streams.Err);
  }
  return sound && !overflow ? 0 : kBadDataStatus;
}

}  // namespace merko
