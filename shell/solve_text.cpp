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
#include "shell/stream_text.h"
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

// One --solve: the silent console and the printer whose sheets are standard output, for every
// system, wherever the systems come from.
class SolveSession {
 public:
  SolveSession(int decimals, bool trace, TextStreams streams, SolveForm form)
      : console_(terminal_),
        printer_(streams.Out),
        channel_(console_, printer_),
        // A JSON line holds the result, not the way to it.
        report_{channel_, OutputKind::Printer, trace && !form.Json, decimals},
        streams_(streams),
        form_(form) {
    channel_.BindToPrinter();
  }

  // Solves the system and writes its report at once, so that a reader at the other end of a pipe
  // has it before the input ends; a result beyond the range is no report but a line on the error
  // stream after `where`, the system as that stream names it. False when standard output no
  // longer takes what is written.
  bool SolveAndReport(const TaskRecord& record, const std::string& where) {
    const Matrix& entered = record.Coeffs;
    const SolveResult result = SolveSystem(console_, report_, entered, record.VarCount);
    const std::string title = TitleGlyphs(record);
    if (form_.Json) {
      channel_.DropJob();
      Write(SolveJsonLine(title, entered, result));
    }
    if (result.Overflowed()) {
      // No sheet for a result beyond the range: the title and any trace so far go.
      channel_.DropJob();
      const std::string line = where + ": " + kOverflow;
      Say(streams_.Err, line);
      overflow_ = true;
      return true;
    }
    if (!form_.Json) {
      if (!title.empty()) Write(std::string(kTaskLine) + title + "\n");
      ReportSolution(console_, report_, entered, result);
      written_ = channel_.FinishJob() == 0;
      if (form_.Exact) Write(ExactLines(result));
    }
    written_ = written_ && Arrived(streams_.Out);
    return written_;
  }

  // The exit status, `sound` telling whether every system was read without an error.
  int Status(bool sound) {
    if (!written_ || !Arrived(streams_.Out)) {
      return SayOutputFailed(streams_.Err);
    }
    return sound && !overflow_ ? 0 : kBadDataStatus;
  }

 private:
  SilentTerminal terminal_;
  Console console_;
  OutputPrinter printer_;
  ReportChannel channel_;
  ReportSettings report_;
  void Write(const std::string& text) { Say(streams_.Out, text); }

  TextStreams streams_;
  SolveForm form_;
  bool overflow_ = false;
  bool written_ = true;
};

}  // namespace

int SolveTexts(const std::vector<std::string>& texts, int decimals, bool trace, TextStreams streams,
               SolveForm form) {
  SolveSession session(decimals, trace, streams, form);
  const bool sound =
      ReadTaskTexts(texts, streams, [&](const std::string& name, const TextTask& task) {
        return session.SolveAndReport(task.Record, name + ":" + std::to_string(task.Line));
      });
  return session.Status(sound);
}

int SolveTasks(const TaskFileRecords& read, const std::vector<TaskRange>& picked,
               const std::string& shownFile, int decimals, bool trace, TextStreams streams,
               SolveForm form) {
  SolveSession session(decimals, trace, streams, form);
  const bool sound = ForEachStoredSystem(
      read, picked, shownFile, streams.Err, [&](std::int64_t number, const TaskRecord& record) {
        return session.SolveAndReport(
            record, "merko: " + shownFile + ": Aufgabe " + std::to_string(number));
      });
  return session.Status(sound);
}

}  // namespace merko
