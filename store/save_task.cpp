#include "store/save_task.h"

#include <string>

#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/io_error.h"
#include "console/layout.h"
#include "matrix/show_system.h"
#include "store/task_file.h"
#include "store/task_record.h"

namespace merko {
namespace {

const std::string kPrompt = " LGS speichern -> Bezeichnung: ";
const std::string kCannotSave = "Speichern nicht möglich ! (Fehler "_cp437;
constexpr std::uint8_t kFieldChar = 177;  // ▒
constexpr int kFieldColumn = 35;

// The first failure of the steps taken so far, cleared as it is taken; later failures of the
// clean-up never hide it.
struct FirstFailure {
  int Code = 0;
  bool Take() {
    int code = TakeIoResult();
    if (Code == 0) Code = code;
    return code != 0;
  }
};

// Appends the record after the file's whole records and makes it durable. On any failure the
// file is cut back to the records it had, so that no partial record stays and a save reported as
// failed has stored nothing; the code of the first failure is the result (0 when stored).
int AppendRecord(RecordFile& taskFile, const TaskRecordBytes& bytes) {
  FirstFailure failure;
  taskFile.Assign(kTaskFileName);
  // A task file that has gone since start-up is made again; one that is there is never cut.
  taskFile.OpenOrCreate();
  if (failure.Take()) return failure.Code;
  std::int64_t count = taskFile.Count();
  if (failure.Take()) {
    // Without the count there is nothing known to cut back to; nothing has been written.
    taskFile.Close();
    (void)TakeIoResult();
    return failure.Code;
  }
  taskFile.Seek(count);
  if (!failure.Take()) {
    taskFile.Write(bytes);
    if (!failure.Take()) {
      taskFile.Flush();
      (void)failure.Take();
    }
  }
  if (failure.Code != 0) {
    taskFile.Truncate(count);
    (void)failure.Take();
  }
  taskFile.Close();
  if (failure.Take()) {
    // Even when the record was written and flushed, a save reported as failed must not have
    // stored it: it is taken out again.
    taskFile.Open();
    taskFile.Truncate(count);
    taskFile.Close();
    (void)TakeIoResult();
  }
  return failure.Code;
}

}  // namespace

void SaveTask(Console& console, Matrix matrix, std::int16_t varCount, RecordFile& taskFile) {
  if (varCount < 2) {
    ShowMessage(console, kNoSystemWithBlank);
    return;
  }
  ShowSystem(console, matrix, varCount);
  console.SetWindow(kStatusLineWindow);
  StatusColours(console);
  console.ClearToEol();
  TextChannel& screen = console.Screen();
  WriteText(screen, kPrompt, 0);
  console.MoveCursor(kFieldColumn, 1);
  for (std::size_t i = 0; i < kTitleCapacity; ++i) WriteChar(screen, kFieldChar, 0);
  console.MoveCursor(kFieldColumn, 1);
  std::string title = console.ReadLine(255);
  if (title.size() > kTitleCapacity) title.resize(kTitleCapacity);
  if (title.empty()) return;
  TaskRecordBytes bytes = Encode(MakeTaskRecord(varCount, title, matrix));
  if (int code = AppendRecord(taskFile, bytes); code != 0) {
    // Shown in the status line; the work area keeps the system the user may want to save again.
    ShowMessage(console, kCannotSave + std::to_string(code) + ")");
    return;
  }
  console.ClearWindow();
}

}  // namespace merko
