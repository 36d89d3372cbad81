#include "store/delete_task.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/io_error.h"
#include "store/store_places.h"
#include "store/task_file.h"

namespace merko {
namespace {

const std::string kNumberPrompt = "Welche Aufgabe löschen ? (0-keine) "_cp437;
const std::string kBackToMenu = "Zurück zum Menü ! "_cp437;
const std::string kNoSuchTask = "Aufgabe existiert nicht !";

// Records are carried across in blocks of about 128 KiB, so that a large file is copied at the
// pace of the disk rather than of one call per record.
constexpr std::size_t kBlockRecords = 189;

// Writes records [first, last] (1-based numbers) of the block that starts with record
// `blockFirst` to the temporary file; nothing when the range is empty.
void CopyRange(RecordFile& temp, std::span<const std::uint8_t> block, std::int64_t blockFirst,
               std::int64_t first, std::int64_t last) {
  if (first > last) return;
  std::size_t size = temp.RecordSize();
  auto from = static_cast<std::size_t>(first - blockFirst) * size;
  auto records = static_cast<std::size_t>(last - first + 1);
  temp.WriteRecords(block.subspan(from, records * size));
  CheckIo(places::kDeleteWrite);
}

// Copies every record but record k, in their order, from the task file (at record 0) to the
// temporary file; true when record k was met and left out.
bool CopyAllBut(RecordFile& taskFile, RecordFile& temp, std::int64_t k) {
  std::array<std::uint8_t, kBlockRecords * kTaskRecordSize> block;
  bool removed = false;
  bool atEnd = false;
  do {
    std::size_t got = taskFile.ReadRecords(block);
    CheckIo(places::kDeleteRead);
    std::int64_t last = taskFile.Position();
    CheckIo(places::kDeletePosition);
    std::int64_t first = last - static_cast<std::int64_t>(got) + 1;
    std::span<const std::uint8_t> read(block.data(), got * kTaskRecordSize);
    if (k >= first && k <= last) {
      CopyRange(temp, read, first, first, k - 1);
      CopyRange(temp, read, first, k + 1, last);
      removed = true;
    } else {
      CopyRange(temp, read, first, first, last);
    }
    atEnd = taskFile.AtEnd();
    CheckIo(places::kDeleteEndTest);
  } while (!atEnd);
  return removed;
}

}  // namespace

void DeleteTask(Console& console, RecordFile& taskFile) {
  taskFile.Open();
  if (TakeIoResult() != 0) return;
  std::int64_t count = taskFile.Count();
  CheckIo(places::kDeleteCount);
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
  RecordFile temp(kTaskRecordSize, taskFile.System());
  temp.Assign(kTempFileName);
  // A left-over name is removed rather than cut: should it be a link to the task file, cutting it
  // would cut the task file itself.
  temp.Erase();
  (void)TakeIoResult();
  temp.Create();
  CheckIo(places::kDeleteCreateTemp);
  taskFile.Open();
  CheckIo(places::kDeleteReopen);
  count = taskFile.Count();
  CheckIo(places::kDeleteRecount);
  bool removed = false;
  if (k > count) {
    ShowMessage(console, kNoSuchTask);
  } else {
    removed = CopyAllBut(taskFile, temp, k);
  }
  taskFile.Close();
  CheckIo(places::kDeleteCloseTask);
  if (removed) {
    // The new file must be whole on the disk before it takes the old one's place.
    temp.Flush();
    CheckIo(places::kDeleteFlush);
  }
  temp.Close();
  CheckIo(places::kDeleteCloseTemp);
  if (removed) {
    // One rename replaces the task file: at every moment the disk holds either all the old tasks
    // or all but the deleted one, never neither.
    temp.Rename(kTaskFileName);
    CheckIo(places::kDeleteReplace);
    temp.FlushDirectory();
    CheckIo(places::kDeleteFlushDirectory);
  } else {
    temp.Erase();
    CheckIo(places::kDeleteEraseTemp);
  }
}

}  // namespace merko
