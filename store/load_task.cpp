#include "store/load_task.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/io_error.h"
#include "matrix/show_system.h"
#include "store/busy_file_wait.h"
#include "store/store_messages.h"
#include "store/store_places.h"
#include "store/task_file.h"

namespace merko {
namespace {

const std::string kEditionQuestion =
    "Die Datei MERKO.DAT der Extended-Version ist nicht verwendbar! Abbruch? ";
const std::string kHeading = "Liste der gespeicherten Aufgaben";
const std::string kNumberPrompt = "Welche Nummer ? (0 --> weiter, -1 --> Menü) "_cp437;
const std::string kFaultyRecord = "Aufgabe fehlerhaft, nicht geladen !";

// A title as the list shows it. The screen would act on the codes of bell, backspace, line feed
// and carriage return instead of showing them, and a foreign file may hold them: they are shown
// as "?" so that every title keeps to its own line and field. All other codes have glyphs.
std::string ListedTitle(const TaskRecord& record) {
  std::string title = TitleOf(record);
  for (char& c : title) {
    if (c == 7 || c == 8 || c == 10 || c == 13) c = '?';
  }
  return title;
}

// The prompts take a 16-bit number; records beyond that are listed but cannot be chosen.
std::int16_t PromptBound(std::int64_t count) {
  return static_cast<std::int16_t>(std::min<std::int64_t>(count, INT16_MAX));
}

// Loads record k (1-based) into the program's system and shows it; false for a refused record
// and when the wait for the file was given up.
bool LoadRecord(Console& console, RecordFile& taskFile, std::int16_t k, Matrix& matrix,
                std::int16_t& varCount, LockWait& wait) {
  std::optional<TaskRecord> read = ReadTask(taskFile, k, &wait);
  if (!read) return false;
  const TaskRecord& record = *read;
  if (record.VarCount > kMaxVariables) {
    // The matrix has no rows for it: the matrix and the count handed in stay as they were.
    ShowMessage(console, kFaultyRecord);
    return false;
  }
  matrix = record.Coeffs;
  varCount = record.VarCount;
  ShowSystem(console, matrix, varCount);
  return true;
}

}  // namespace

bool LoadTask(Console& console, Matrix& matrix, std::int16_t& varCount, RecordFile& taskFile) {
  // Listing and loading only read: a task file that may not be written is read all the same.
  taskFile.OpenForReading();
  if (TakeIoResult() != 0) return false;
  console.ClearWindow();
  bool abort = false;
  AskYesNo(console, kEditionQuestion, abort);
  if (abort) {
    taskFile.Close();
    CheckIo(places::kListCloseAtAbort);
    return false;
  }
  TextChannel& screen = console.Screen();
  WriteText(screen, kHeading, 45);
  WriteNewLine(screen);
  CheckIo(places::kListHeading);
  auto writeLine = [&screen](std::int64_t number, const TaskRecord& record) {
    WriteInteger(screen, number, 10);
    WriteText(screen, ListedTitle(record), 35);
    WriteNewLine(screen);
    CheckIo(places::kListLineOut);
  };
  bool loaded = false;
  bool tailShown = false;
  BusyFileWait wait(console);
  for (;;) {
    ListPageEnd page = ReadListPage(taskFile, writeLine, &wait);
    if (page.GivenUp) {
      // As when the list is left: the work area is blank, the program's system as it was.
      console.ClearWindow();
      taskFile.Close();
      CheckIo(places::kListCloseGivenUp);
      return false;
    }
    // Said once, under the page, before its number is asked for.
    if (page.TornTail && !tailShown) {
      ShowMessage(console, kTornTailPassedOver);
      tailShown = true;
    }
    if (page.Listed == 0) break;
    std::int16_t k = 0;
    AskInteger(console, kNumberPrompt, k, -1, PromptBound(page.Count));
    console.ClearWindow();
    if (k == -1) break;
    if (k >= 1) {
      loaded = LoadRecord(console, taskFile, k, matrix, varCount, wait);
      break;
    }
    if (!page.More) break;
  }
  taskFile.Close();
  CheckIo(places::kListClose);
  return loaded;
}

}  // namespace merko
