#include "shell/text_command.h"

#include <string_view>

#include "console/io_error.h"
#include "shell/escaped_text.h"
#include "shell/failure_text.h"
#include "shell/solve_json.h"
#include "shell/solve_text.h"
#include "shell/stream_text.h"
#include "shell/task_text_files.h"
#include "store/record_file.h"
#include "store/task_file.h"
#include "store/task_import.h"
#include "store/task_text.h"

namespace merko {
namespace {

// Output is handed on in pieces of about this size, so that a large export is never held whole.
constexpr std::size_t kOutputPiece = std::size_t{1} << 16;

// Standard error's line, after the file's name, when the task file ends in a torn tail.
constexpr std::string_view kTornTailNote =
    "unvollständige Aufgabe am Dateiende übergangen (a partial record at the end is passed "
    "over)\n";

// Standard output, in pieces; a piece that does not arrive fails the command.
class Output {
 public:
  explicit Output(std::FILE* stream) : stream_(stream) {}
  void Add(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kOutputPiece) Hand();
  }
  // True when everything arrived.
  [[nodiscard]] bool Finish() {
    Hand();
    return Arrived(stream_);
  }

 private:
  void Hand() {
    Say(stream_, buffer_);
    buffer_.clear();
  }
  std::FILE* stream_;
  std::string buffer_;
};

std::string ShownTaskFile(const std::string& taskFileName) {
  return taskFileName.empty() ? std::string(kTaskFileName) : EscapedText(taskFileName);
}

// Every whole record of the task file, or nothing when it cannot be read from its start; a
// failure is reported, and so is a wait given up.
TaskFileRecords ReadTaskFile(const std::string& taskFileName, std::FILE* err, int waitSeconds,
                             WaitClock& clock) {
  RecordFile taskFile(kTaskRecordSize);
  taskFile.Assign(taskFileName.empty() ? kTaskFileSpelling : taskFileName);
  const std::string shown = ShownTaskFile(taskFileName);
  ShellLockWait wait(err, shown, waitSeconds, clock);
  TaskFileRecords read = ReadAllTasks(taskFile, &wait);
  if (read.Code != 0 && read.Code != kLockGivenUp) {
    Say(err, "merko: " + shown + ": " + ReadFailure(read.Code) + "\n");
  }
  // Not a failure: the file's tasks are all there, and the next change cuts the tail off.
  if (read.TornTail) Say(err, "merko: " + shown + ": " + std::string(kTornTailNote));
  return read;
}

// True when every number of `picked` names a task of the file as read; otherwise the first that
// does not is named with the count. A file that could not be read has said so: none is picked.
bool Picked(const TaskFileRecords& read, const std::vector<TaskRange>& picked,
            const std::string& taskFileName, std::FILE* err) {
  if (picked.empty()) return true;
  if (read.Code != 0) return false;
  const auto count = static_cast<std::int64_t>(read.Records.size());
  const std::optional<std::int64_t> past = FirstPastEnd(picked, count);
  if (!past) return true;
  const std::string k = std::to_string(*past);
  const std::string n = std::to_string(count);
  Say(err, "merko: " + ShownTaskFile(taskFileName) + ": keine Aufgabe " + k + ", die Datei hat " +
               n + (count == 1 ? " Aufgabe" : " Aufgaben") + " (no task " + k +
               ", the file holds " + n + (count == 1 ? " task)\n" : " tasks)\n"));
  return false;
}

int Finished(Output& out, bool sound, std::FILE* err) {
  if (!out.Finish()) return SayOutputFailed(err);
  return sound ? 0 : kBadDataStatus;
}

}  // namespace

bool ForEachStoredSystem(
    const TaskFileRecords& read, const std::vector<TaskRange>& picked, const std::string& shownFile,
    std::FILE* err,
    const std::function<bool(std::int64_t number, const TaskRecord& record)>& system) {
  bool sound = read.Code == 0;
  ForEachTask(picked, static_cast<std::int64_t>(read.Records.size()), [&](std::int64_t number) {
    const TaskRecord record = Decode(read.Records[static_cast<std::size_t>(number - 1)]);
    if (HasTextForm(record)) return system(number, record);
    const std::string k = std::to_string(number);
    const std::string n = std::to_string(record.VarCount);
    std::string line = "merko: " + shownFile;
    line.append(": Aufgabe ").append(k).append(" hat ").append(n);
    line.append(" Variable und ist ausgelassen (record ").append(k).append(" has ").append(n);
    line.append(record.VarCount == 1 ? " variable" : " variables").append(" and is left out)\n");
    Say(err, line);
    sound = false;
    return true;
  });
  return sound;
}

int SayOutputFailed(std::FILE* err) {
  Say(err, kCannotWriteOutput);
  return kOutputFailedStatus;
}

int ListTasks(const std::string& taskFileName, TextStreams streams, int waitSeconds,
              WaitClock& clock, bool json) {
  const TaskFileRecords read = ReadTaskFile(taskFileName, streams.Err, waitSeconds, clock);
  Output out(streams.Out);
  std::int64_t number = 0;
  for (const TaskRecordBytes& bytes : read.Records) {
    const TaskRecord record = Decode(bytes);
    if (json) {
      out.Add(TaskJsonLine(++number, TitleGlyphs(record), record.VarCount));
      continue;
    }
    std::string line = std::to_string(++number);
    line.insert(0, line.size() < 5 ? 5 - line.size() : 0, ' ');
    line += "  ";
    line += TitleGlyphs(record);
    line.append(kTitleCapacity - TitleOf(record).size(), ' ');
    line += "  ";
    line += std::to_string(record.VarCount);
    line += '\n';
    out.Add(line);
  }
  return Finished(out, read.Code == 0, streams.Err);
}

int ExportTasks(const std::string& taskFileName, TextStreams streams, int waitSeconds,
                WaitClock& clock, const std::vector<TaskRange>& picked) {
  const TaskFileRecords read = ReadTaskFile(taskFileName, streams.Err, waitSeconds, clock);
  if (!Picked(read, picked, taskFileName, streams.Err)) return kBadDataStatus;
  Output out(streams.Out);
  // One system's text at a time, in the same string from record to record.
  std::string text;
  const bool sound = ForEachStoredSystem(read, picked, ShownTaskFile(taskFileName), streams.Err,
                                         [&](std::int64_t, const TaskRecord& record) {
                                           // Each system ends with its blank line, the last too, so
                                           // that exports joined by cat are one text.
                                           text.clear();
                                           AppendTaskText(record, text);
                                           text += '\n';
                                           out.Add(text);
                                           return true;
                                         });
  return Finished(out, sound, streams.Err);
}

int ImportTasks(const std::vector<std::string>& texts, TextStreams streams, int waitSeconds,
                WaitClock& clock, const std::string& taskFileName) {
  ImportBlock block;
  const bool sound = ReadTaskTexts(texts, streams, [&](const std::string&, const TextTask& task) {
    block.Add(task.Record);
    return true;
  });
  if (!sound) return kBadDataStatus;
  // Nothing to store creates no task file.
  if (block.Count() == 0) return 0;
  RecordFile taskFile(kTaskRecordSize);
  const std::string shown = ShownTaskFile(taskFileName);
  ShellLockWait wait(streams.Err, shown, waitSeconds, clock);
  const AllOrNothing stored = AppendAllOrNothing(
      taskFile, block, &wait, taskFileName.empty() ? std::string(kTaskFileName) : taskFileName);
  const std::string name = "merko: " + shown + ": ";
  switch (stored.Code) {
    case 0: return 0;
    // The wait has said why nothing was stored, or the signal's handler returned: it has said
    // enough.
    case kLockGivenUp:
    case kStoppedBySignal: return kBadDataStatus;
    case kTooManyTasks: {
      const std::string count = std::to_string(stored.Count);
      const std::string added = std::to_string(block.Count());
      const std::string most = std::to_string(kMaxTasks);
      Say(streams.Err, name + count + " Aufgaben und " + added + " neue sind mehr als " + most +
                           ", nichts gespeichert (" + count + " tasks and " + added +
                           " new ones are more than " + most + ", nothing stored)\n");
      return kBadDataStatus;
    }
    default: Say(streams.Err, name + WriteFailure(stored.Code) + "\n"); return kBadDataStatus;
  }
}

namespace {

// The task file the command names: --file, or the one file --list and --export may name (the
// command line lets only one stand); empty for MERKO.DAT.
std::string TaskFileOf(const TextCommand& command) {
  if (!command.TaskFile.empty()) return command.TaskFile;
  const bool named =
      command.What == TextCommand::Kind::List || command.What == TextCommand::Kind::Export;
  return named && !command.Files.empty() ? command.Files.front() : std::string();
}

int SolveStoredTasks(const std::string& taskFileName, const TextCommand& command,
                     TextStreams streams, WaitClock& clock) {
  const TaskFileRecords read = ReadTaskFile(taskFileName, streams.Err, command.WaitSeconds, clock);
  if (!Picked(read, command.Tasks, taskFileName, streams.Err)) return kBadDataStatus;
  return SolveTasks(read, command.Tasks, ShownTaskFile(taskFileName), command.Decimals,
                    command.Trace, streams, {command.Json, command.Exact});
}

}  // namespace

int RunTextCommand(const TextCommand& command, TextStreams streams, WaitClock& clock) {
  const std::string taskFileName = TaskFileOf(command);
  const int wait = command.WaitSeconds;
  switch (command.What) {
    case TextCommand::Kind::List:
      return ListTasks(taskFileName, streams, wait, clock, command.Json);
    case TextCommand::Kind::Export:
      return ExportTasks(taskFileName, streams, wait, clock, command.Tasks);
    case TextCommand::Kind::Import:
      return ImportTasks(command.Files, streams, wait, clock, taskFileName);
    case TextCommand::Kind::Solve:
      if (!command.Tasks.empty()) {
        return SolveStoredTasks(taskFileName, command, streams, clock);
      }
      return SolveTexts(
          command.Files.empty() ? std::vector<std::string>{kStandardInputName} : command.Files,
          command.Decimals, command.Trace, streams, {command.Json, command.Exact});
  }
  return kBadDataStatus;
}

}  // namespace merko
