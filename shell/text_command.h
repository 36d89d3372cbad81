#pragma once
// The options that work on tasks as text from the shell: the task file listed, or written out as
// text, and text files appended to it. None needs a terminal or draws a screen, and only the
// import creates a task file.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell_lock_wait.h"
#include "shell/task_numbers.h"
#include "solver/report_settings.h"
#include "store/task_file.h"
#include "store/task_record.h"

namespace merko {

// What a command reads and writes in place of the screen.
struct TextStreams {
  std::FILE* In = nullptr;
  std::FILE* Out = nullptr;
  std::FILE* Err = nullptr;
};

// A command line that names one of these options, as read.
struct TextCommand {
  enum class Kind { List, Export, Import, Solve };
  Kind What = Kind::List;
  // The task file of --list and --export (none: MERKO.DAT in the current directory), or the text
  // files of --import and --solve ("-" is standard input).
  std::vector<std::string> Files{};
  int Decimals = kDefaultDecimals;
  bool Trace = false;
  // --json: JSON Lines in place of the text.
  bool Json = false;
  // --exact: the exact result after each report.
  bool Exact = false;
  // How long --list, --export and --import wait for a task file another program holds.
  int WaitSeconds = kDefaultWaitSeconds;
  // --file: the task file of every command (empty: MERKO.DAT in the current directory, or the
  // file --list or --export names).
  std::string TaskFile{};
  // --task: the stored tasks --export and --solve take, in the order given (empty: --export
  // takes every task, and --solve reads texts).
  std::vector<TaskRange> Tasks{};
};

// The status of bad data, or of a read or write that failed.
inline constexpr int kBadDataStatus = 1;

// Standard error's line when standard output does not take what is written to it, and the
// status the program then ends with.
inline constexpr std::string_view kCannotWriteOutput =
    "merko: Ausgabe nicht möglich (cannot write standard output)\n";
inline constexpr int kOutputFailedStatus = 1;

// Writes that line to `err`; kOutputFailedStatus.
[[nodiscard]] int SayOutputFailed(std::FILE* err);

// The name "-" stands for standard input.
inline constexpr const char* kStandardInputName = "-";

// Runs the command; its exit status: 0 on success, 1 on bad data or a failed read or write. A
// wait for a busy task file goes by `clock`.
[[nodiscard]] int RunTextCommand(const TextCommand& command, TextStreams streams,
                                 WaitClock& clock = SystemWaitClock());

// Hands each stored task `picked` (every task when none is), in that order, to `system` with its
// number until it returns false. A record that is no system, of a foreign file, is named on `err`
// as left out of `shownFile` (the task file as the messages show it), and the next one follows.
// True when the file was read whole and every task handed out was a system.
[[nodiscard]] bool ForEachStoredSystem(
    const TaskFileRecords& read, const std::vector<TaskRange>& picked, const std::string& shownFile,
    std::FILE* err,
    const std::function<bool(std::int64_t number, const TaskRecord& record)>& system);

// The parts, each as RunTextCommand runs it. `taskFileName` empty means MERKO.DAT. Each waits
// up to `waitSeconds` for a task file another program holds, by `clock`.
// With `json` each task is a JSON line {"number", "title", "variables"}, its title unpadded.
[[nodiscard]] int ListTasks(const std::string& taskFileName, TextStreams streams,
                            int waitSeconds = kDefaultWaitSeconds,
                            WaitClock& clock = SystemWaitClock(), bool json = false);
// Every task, or those `picked` in their order; a number past the file's end writes nothing.
[[nodiscard]] int ExportTasks(const std::string& taskFileName, TextStreams streams,
                              int waitSeconds = kDefaultWaitSeconds,
                              WaitClock& clock = SystemWaitClock(),
                              const std::vector<TaskRange>& picked = {});
// The texts' systems appended all at once, or none: any error in a text, any failure to write,
// more tasks than the file may hold, and an ending signal before the new file is in place store
// nothing. Once it is in place the ending signals stay held: the process is to end with this
// status.
[[nodiscard]] int ImportTasks(const std::vector<std::string>& texts, TextStreams streams,
                              int waitSeconds = kDefaultWaitSeconds,
                              WaitClock& clock = SystemWaitClock(),
                              const std::string& taskFileName = {});

}  // namespace merko
