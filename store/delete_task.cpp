#include "store/delete_task.h"

#include <algorithm>
#include <string>

#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/io_error.h"
#include "store/busy_file_wait.h"
#include "store/store_messages.h"
#include "store/store_places.h"
#include "store/task_file.h"
#include "store/task_removal.h"

namespace merko {
namespace {

const std::string kNumberPrompt = "Welche Aufgabe löschen ? (0-keine) "_cp437;
const std::string kBackToMenu = "Zurück zum Menü ! "_cp437;
const std::string kNoSuchTask = "Aufgabe existiert nicht !";
const std::string kCannotDelete = "Löschen nicht möglich ! (Fehler "_cp437;
const std::string kListChanged = "Aufgabenliste hat sich geändert, nichts entfernt !"_cp437;

}  // namespace

void DeleteTask(Console& console, RecordFile& taskFile) {
  taskFile.Open();
  if (int code = TakeIoResult(); code != 0) {
    // A task file that is missing or not a file holds nothing to delete, and nothing is said; one
    // that may not be written is.
    if (code != FileNotFound && code != PathNotFound && code != HardwareFailure) {
      ShowMessage(console, kCannotDelete + std::to_string(code) + ")");
    }
    return;
  }
  const TaskFileExtent extent = MeasureTasks(taskFile);
  CheckIo(places::kDeleteCount);
  if (extent.TornTail) ShowMessage(console, kTornTailPassedOver);
  const std::int64_t count = extent.Count;
  std::int16_t k = 0;
  // The prompt takes a 16-bit number; records beyond that cannot be chosen.
  AskInteger(console, kNumberPrompt, k, 0,
             static_cast<std::int16_t>(std::min<std::int64_t>(count, INT16_MAX)));
  if (k == 0) {
    taskFile.Close();
    CheckIo(places::kDeleteCloseUnchanged);
    ShowMessage(console, kBackToMenu);
    return;
  }
  BusyFileWait wait(console);
  switch (RemoveTask(taskFile, k, &wait)) {
    case Removal::NoSuchTask: ShowMessage(console, kNoSuchTask); break;
    // The next list shows the file as it now is, with its numbers.
    case Removal::ListChanged: ShowMessage(console, kListChanged); break;
    // The wait has said why nothing was deleted.
    case Removal::GivenUp:
    case Removal::Removed:
    case Removal::Stopped: break;
  }
}

}  // namespace merko
