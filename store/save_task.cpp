#include "store/save_task.h"

#include <string>

#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/io_error.h"
#include "console/layout.h"
#include "matrix/show_system.h"
#include "store/busy_file_wait.h"
#include "store/task_file.h"
#include "store/task_record.h"

namespace merko {
namespace {

const std::string kPrompt = " LGS speichern -> Bezeichnung: ";
const std::string kCannotSave = "Speichern nicht möglich ! (Fehler "_cp437;
constexpr std::uint8_t kFieldChar = 177;  // ▒
constexpr int kFieldColumn = 35;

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
  BusyFileWait wait(console);
  const int code = AppendRecord(taskFile, bytes, &wait);
  // The wait has said that nothing was saved; the system stays on the screen.
  if (code == kLockGivenUp) return;
  if (code != 0) {
    // Shown in the status line; the work area keeps the system the user may want to save again.
    ShowMessage(console, kCannotSave + std::to_string(code) + ")");
    return;
  }
  console.ClearWindow();
}

}  // namespace merko
