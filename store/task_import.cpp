#include "store/task_import.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/io_error.h"
#include "store/first_failure.h"
#include "store/task_file.h"
#include "store/task_record.h"
#include "store/terminating_signals.h"

namespace merko {
namespace {

// The old records are carried across in blocks of about 128 KiB, as the delete carries them.
constexpr std::size_t kBlockRecords = 189;

AllOrNothing Ended(RecordFile& taskFile, int code, std::int64_t count) {
  if (taskFile.IsOpen()) taskFile.Close();
  (void)TakeIoResult();
  return {code, count};
}

// Writes the first `count` records of the task file (at record 0) into the copy, then `block`.
// False when a step failed (its code taken) or an ending signal came meanwhile.
bool WriteCopy(RecordFile& taskFile, RecordFile& temp, std::int64_t count,
               std::span<const std::uint8_t> block, const TerminatingSignalsHeld& held,
               FirstFailure& failure) {
  std::array<std::uint8_t, kBlockRecords * kTaskRecordSize> carried;
  for (std::int64_t done = 0; done < count;) {
    const auto want = std::min<std::int64_t>(count - done, kBlockRecords);
    const std::size_t got = taskFile.ReadRecords(
        std::span(carried).first(static_cast<std::size_t>(want) * kTaskRecordSize));
    if (failure.Take()) return false;
    temp.WriteRecords(std::span(carried).first(got * kTaskRecordSize));
    if (failure.Take() || held.Waiting()) return false;
    done += static_cast<std::int64_t>(got);
  }
  temp.WriteRecords(block);
  return !failure.Take() && !held.Waiting();
}

}  // namespace

AllOrNothing AppendAllOrNothing(RecordFile& taskFile, std::span<const std::uint8_t> block,
                                std::int64_t adding, LockWait* wait, const std::string& name) {
  FirstFailure failure;
  taskFile.Assign(name);
  taskFile.OpenOrCreate();
  if (failure.Take()) return Ended(taskFile, failure.Code, 0);
  // Another instance's save, delete or import ends before the records are counted, and none
  // begins before the new file has taken the old one's place.
  const bool locked = taskFile.Lock(RecordFile::LockKind::Exclusive, wait);
  if (failure.Take()) return Ended(taskFile, failure.Code, 0);
  if (!locked) return Ended(taskFile, kLockGivenUp, 0);
  // A torn tail at the end is left behind: the copy takes the whole tasks before it.
  const std::int64_t count = MeasureTasks(taskFile).Count;
  if (failure.Take()) return Ended(taskFile, failure.Code, 0);
  if (count + adding > kMaxTasks) return Ended(taskFile, kTooManyTasks, count);
  const struct stat model = taskFile.Status();
  if (failure.Take()) return Ended(taskFile, failure.Code, count);
  // The file the name leads to is replaced, beside it: a link to it stays a link.
  const std::string target = taskFile.LinkTarget();
  RecordFile temp(kTaskRecordSize, taskFile.System());
  temp.Assign(DirectoryPart(target) + kTempFileName);
  // No spelling of the temporary name may stay to be opened in its place, and none is opened
  // through: whatever is there by the time of the create fails the import, and is not its to
  // remove.
  temp.EraseEverySpelling(target);
  {
    // From the copy's creation up to the rename an ending signal waits: then the copy is gone
    // before it ends the program, and the task file is as it was.
    TerminatingSignalsHeld held;
    temp.CreateNew(model.st_mode & 07777);
    if (failure.Take()) return Ended(taskFile, failure.Code, count);
    temp.TakeOwnership(model);
    bool whole = !failure.Take() && WriteCopy(taskFile, temp, count, block, held, failure);
    if (whole) {
      // The new file must be whole on the disk before it takes the old one's place.
      temp.Flush();
      whole = !failure.Take();
    }
    if (whole) {
      temp.Close();
      whole = !failure.Take() && !held.Waiting();
    }
    if (whole) {
      temp.RenameOver(target);
      whole = !failure.Take();
    }
    if (!whole) {
      temp.Discard();
      const int code = failure.Code != 0 ? failure.Code : kStoppedBySignal;
      return Ended(taskFile, code, count);
    }
    // Every record is stored: what the program says next is that it is.
    held.KeepHeld();
  }
  temp.FlushDirectory();
  (void)failure.Take();
  // The lock is held up to here, so that a waiting instance finds the new file.
  return Ended(taskFile, failure.Code, count);
}

void ImportBlock::Add(const TaskRecord& record) {
  if (++count_ > kMaxTasks) return;
  // The room for the most records a file holds is taken at the first: its pages are only touched
  // as records are written into them, and the block is never copied to a larger one as it grows.
  if (bytes_.empty()) bytes_.reserve(static_cast<std::size_t>(kMaxTasks) * kTaskRecordSize);
  const TaskRecordBytes bytes = Encode(record);
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

AllOrNothing AppendAllOrNothing(RecordFile& taskFile, const ImportBlock& block, LockWait* wait,
                                const std::string& name) {
  return AppendAllOrNothing(taskFile, block.Bytes(), block.Count(), wait, name);
}

}  // namespace merko
