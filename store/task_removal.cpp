#include "store/task_removal.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "console/io_error.h"
#include "store/store_places.h"
#include "store/task_file.h"
#include "store/terminating_signals.h"

namespace merko {
namespace {

// Records are carried across in blocks of about 128 KiB, so that a large file is copied at the
// pace of the disk rather than of one call per record.
constexpr std::size_t kBlockRecords = 189;

// A stop of the delete after its temporary file is made removes that file first, so that no copy
// is left to fill the disk.
void StopDiscarding(RecordFile& temp, IoPlace place) {
  if (PendingIoError() == 0) return;
  temp.Discard();
  CheckIo(place);
}

// Writes records [first, last] (1-based numbers) of the block that starts with record
// `blockFirst` to the temporary file; nothing when the range is empty.
void CopyRange(RecordFile& temp, std::span<const std::uint8_t> block, std::int64_t blockFirst,
               std::int64_t first, std::int64_t last) {
  if (first > last) return;
  std::size_t size = temp.RecordSize();
  auto from = static_cast<std::size_t>(first - blockFirst) * size;
  auto records = static_cast<std::size_t>(last - first + 1);
  temp.WriteRecords(block.subspan(from, records * size));
  StopDiscarding(temp, places::kDeleteWrite);
}

// Copies every record but record k (1-based) of the first `count`, in their order, from the task
// file (at record 0) to the temporary file. A stop removes the temporary file first. False when
// an ending signal came meanwhile: the copy goes no further.
bool CopyAllBut(RecordFile& taskFile, RecordFile& temp, std::int64_t k, std::int64_t count,
                const TerminatingSignalsHeld& held) {
  std::array<std::uint8_t, kBlockRecords * kTaskRecordSize> block;
  std::int64_t done = 0;
  while (done < count) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(kBlockRecords), count - done));
    std::size_t got = taskFile.ReadRecords(std::span(block).first(want * kTaskRecordSize));
    StopDiscarding(temp, places::kDeleteRead);
    std::int64_t first = done + 1;
    std::int64_t last = done + static_cast<std::int64_t>(got);
    std::span<const std::uint8_t> read(block.data(), got * kTaskRecordSize);
    if (k >= first && k <= last) {
      CopyRange(temp, read, first, first, k - 1);
      CopyRange(temp, read, first, k + 1, last);
    } else {
      CopyRange(temp, read, first, first, last);
    }
    if (held.Waiting()) return false;
    done = last;
  }
  return true;
}

// An ending signal during the copy: the copy is removed, so that the signal leaves no second set
// of the tasks behind, and the task file stays as it was.
Removal StopForSignal(RecordFile& taskFile, RecordFile& temp) {
  temp.Discard();
  taskFile.Close();
  CheckIo(places::kDeleteCloseAtSignal);
  return Removal::Stopped;
}

}  // namespace

Removal RemoveTask(RecordFile& taskFile, std::int64_t k, LockWait* wait) {
  // Another instance's save or delete ends first; then the number is checked against the file
  // as it is by now.
  const bool locked = taskFile.Lock(RecordFile::LockKind::Exclusive, wait);
  CheckIo(places::kDeleteLock);
  if (!locked) {
    taskFile.Close();
    CheckIo(places::kDeleteCloseGivenUp);
    return Removal::GivenUp;
  }
  // Another instance's save only appends, and the numbers stand; its delete replaces the file,
  // after which k may be the number of another task.
  const bool sameFile = taskFile.IsRemembered();
  CheckIo(places::kDeleteSameFile);
  if (!sameFile) {
    taskFile.Close();
    CheckIo(places::kDeleteCloseChanged);
    return Removal::ListChanged;
  }
  // A torn tail is left behind: the copy holds the tasks alone.
  const std::int64_t count = MeasureTasks(taskFile).Count;
  CheckIo(places::kDeleteRecount);
  if (k > count) {
    taskFile.Close();
    CheckIo(places::kDeleteCloseNoSuchTask);
    return Removal::NoSuchTask;
  }
  struct stat model = taskFile.Status();
  CheckIo(places::kDeleteStatus);
  // The file the task file's name leads to is replaced, beside it: a link to it stays a link.
  std::string target = taskFile.LinkTarget();
  RecordFile temp(kTaskRecordSize, taskFile.System());
  temp.Assign(DirectoryPart(target) + kTempFileName);
  // No spelling of the temporary name may stay to be opened in its place, and none is opened
  // through: whatever is there by the time of the create, even a link, fails the delete, and
  // is not this delete's to remove.
  temp.EraseEverySpelling(target);
  {
    // An ending signal waits from the copy's creation up to the rename: then the disk holds
    // either all the old tasks or all but the deleted one, never neither, and no copy is left.
    TerminatingSignalsHeld held;
    temp.CreateNew(model.st_mode & 07777);
    CheckIo(places::kDeleteCreateTemp);
    temp.TakeOwnership(model);
    StopDiscarding(temp, places::kDeleteTempOwner);
    if (!CopyAllBut(taskFile, temp, k, count, held)) return StopForSignal(taskFile, temp);
    // The new file must be whole on the disk before it takes the old one's place.
    temp.Flush();
    StopDiscarding(temp, places::kDeleteFlush);
    // Its numbers are the ones the user knows after this delete.
    taskFile.RememberFileOf(temp);
    StopDiscarding(temp, places::kDeleteRemember);
    temp.Close();
    StopDiscarding(temp, places::kDeleteCloseTemp);
    if (held.Waiting()) return StopForSignal(taskFile, temp);
    // One rename replaces the task file; a failed one removes the copy before a signal acts.
    temp.RenameOver(target);
    StopDiscarding(temp, places::kDeleteReplace);
  }
  temp.FlushDirectory();
  CheckIo(places::kDeleteFlushDirectory);
  // The lock is held up to here, so that a waiting instance finds the new file.
  taskFile.Close();
  CheckIo(places::kDeleteCloseTask);
  return Removal::Removed;
}

}  // namespace merko
