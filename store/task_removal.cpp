#include "store/task_removal.h"

#include <array>
#include <span>

#include "console/io_error.h"
#include "console/io_places.h"
#include "store/task_file.h"

namespace merko {
namespace {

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

}  // namespace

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

Removal RemoveTask(RecordFile& taskFile, std::int64_t k) {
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
  std::int64_t count = taskFile.Count();
  CheckIo(places::kDeleteRecount);
  bool removed = k <= count && CopyAllBut(taskFile, temp, k);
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
  return k <= count ? Removal::Removed : Removal::NoSuchTask;
}

}  // namespace merko
