#include "store/task_file.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "console/io_error.h"
#include "store/first_failure.h"
#include "store/store_places.h"
#include "store/terminating_signals.h"

namespace merko {
namespace {

// The file is left closed and no code stays pending: the failure that counts is taken already.
void CloseAfterFailure(RecordFile& taskFile) {
  if (taskFile.IsOpen()) taskFile.Close();
  (void)TakeIoResult();
}

// A save reported as failed must not have stored its records, even when they reached the disk
// before the failure: they are taken out again while they are still the last ones.
void TakeBack(RecordFile& taskFile, std::int64_t count, std::span<const std::uint8_t> block) {
  taskFile.Open();
  taskFile.Lock(RecordFile::LockKind::Exclusive);
  if (PendingIoError() == 0 &&
      taskFile.Length() == count * static_cast<std::int64_t>(kTaskRecordSize) +
                               static_cast<std::int64_t>(block.size())) {
    std::vector<std::uint8_t> last(block.size());
    taskFile.Seek(count);
    (void)taskFile.ReadRecords(last);
    if (PendingIoError() == 0 && std::equal(last.begin(), last.end(), block.begin())) {
      TerminatingSignalsHeld held;
      taskFile.Truncate(count);
    }
  }
  CloseAfterFailure(taskFile);
}

// True when the `size` bytes, at least one, are all zero: each is compared with the one before.
bool AllZero(const std::uint8_t* bytes, std::size_t size) {
  return bytes[0] == 0 && std::memcmp(bytes, bytes + 1, size - 1) == 0;
}

}  // namespace

TaskFileExtent MeasureTasks(RecordFile& taskFile) {
  // Back over the zero records in large blocks, so that a long run of them costs few calls.
  constexpr std::int64_t kBlockRecords = 1024;
  constexpr auto kSize = static_cast<std::int64_t>(kTaskRecordSize);
  TaskFileExtent extent;
  const std::int64_t length = taskFile.Length();
  const std::int64_t position = taskFile.Position();
  if (PendingIoError() != 0) return extent;
  std::int64_t count = length / kSize;
  std::vector<std::uint8_t> block;
  while (count > 0) {
    const std::int64_t first = std::max<std::int64_t>(0, count - kBlockRecords);
    block.resize(static_cast<std::size_t>((count - first) * kSize));
    taskFile.Seek(first);
    const std::size_t got = taskFile.ReadRecords(block);
    if (PendingIoError() != 0) return extent;
    // A file shortened meanwhile ends where the read ended.
    count = first + static_cast<std::int64_t>(got);
    // A block of zeros alone is passed over in one comparison.
    if (AllZero(block.data(), got * kTaskRecordSize)) {
      count = first;
      continue;
    }
    // The block holds a record that is not zero: the tail ends behind it.
    while (AllZero(block.data() + static_cast<std::size_t>(count - 1 - first) * kTaskRecordSize,
                   kTaskRecordSize)) {
      --count;
    }
    break;
  }
  taskFile.Seek(position);
  extent.Count = count;
  extent.TornTail = count * kSize != length;
  return extent;
}

void PrepareTaskFile(RecordFile& taskFile) {
  taskFile.Assign(kTaskFileSpelling);
  taskFile.Open();
  int code = TakeIoResult();
  if (code == FileNotFound) {
    // Not there yet: the first start in this directory. A new file gets the upper-case name.
    taskFile.Assign(kTaskFileName);
    taskFile.Create();
    CheckIo(places::kCreateTaskFile);
    // The new name is on the disk before the program goes on as though the file were there.
    taskFile.FlushDirectory();
    CheckIo(places::kFlushDirectoryAtStart);
    taskFile.Assign(kTaskFileSpelling);
  } else if (code != 0) {
    // There, but not to be opened now (access denied, a directory in its place …): its tasks
    // must not be lost by creating it anew. The commands report what they cannot do.
    return;
  }
  taskFile.Remember();
  CheckIo(places::kRememberAtStart);
  taskFile.Close();
  CheckIo(places::kCloseTaskFileAtStart);
}

int AppendRecord(RecordFile& taskFile, const TaskRecordBytes& bytes, LockWait* wait) {
  return AppendRecords(taskFile, bytes, wait);
}

int AppendRecords(RecordFile& taskFile, std::span<const std::uint8_t> block, LockWait* wait) {
  FirstFailure failure;
  taskFile.Assign(kTaskFileName);
  // A task file that has gone since start-up is made again; one that is there is never cut.
  taskFile.OpenOrCreate();
  if (failure.Take()) return failure.Code;
  // Another instance's save or delete ends before the length is measured, and none begins
  // before these records are in place or taken out again.
  const bool locked = taskFile.Lock(RecordFile::LockKind::Exclusive, wait);
  TaskFileExtent extent;
  if (!failure.Take()) {
    if (!locked) {
      CloseAfterFailure(taskFile);
      return kLockGivenUp;
    }
    extent = MeasureTasks(taskFile);
    (void)failure.Take();
  }
  const std::int64_t count = extent.Count;
  if (failure.Code != 0) {
    // Without the count there is nothing known to cut back to; nothing has been written.
    CloseAfterFailure(taskFile);
    return failure.Code;
  }
  {
    // An ending signal waits until the records are whole or gone.
    TerminatingSignalsHeld held;
    // A torn tail goes before the records are written: written over, its zero records would
    // make whole records of a write that a power cut has cut short.
    if (extent.TornTail) {
      taskFile.Truncate(count);
      (void)failure.Take();
    }
    if (failure.Code == 0) taskFile.Seek(count);
    if (!failure.Take()) {
      taskFile.WriteRecords(block);
      if (!failure.Take()) {
        taskFile.Flush();
        // A file made by this append keeps its name only once the directory is on the disk.
        if (!failure.Take() && taskFile.Created()) {
          taskFile.FlushDirectory();
          (void)failure.Take();
        }
      }
    }
    if (failure.Code != 0) {
      taskFile.Truncate(count);
      (void)failure.Take();
    }
  }
  taskFile.Close();
  if (failure.Take()) TakeBack(taskFile, count, block);
  return failure.Code;
}

ListPageEnd ReadListPage(RecordFile& taskFile,
                         const std::function<void(std::int64_t, const TaskRecord&)>& listed,
                         LockWait* wait) {
  ListPageEnd end;
  // A save or delete of another instance is not seen half done; none waits on the user.
  const bool locked = taskFile.Lock(RecordFile::LockKind::Shared, wait);
  CheckIo(places::kListLock);
  if (!locked) {
    end.GivenUp = true;
    return end;
  }
  // The numbers the user reads here are those of this file, whatever the name leads to later.
  taskFile.Remember();
  CheckIo(places::kListRemember);
  const TaskFileExtent extent = MeasureTasks(taskFile);
  CheckIo(places::kListMeasure);
  end.TornTail = extent.TornTail;
  end.More = taskFile.Position() < extent.Count;
  CheckIo(places::kListFirstEndTest);
  while (end.More) {
    TaskRecordBytes bytes{};
    taskFile.Read(bytes);
    CheckIo(places::kListRead);
    std::int64_t number = taskFile.Position();
    CheckIo(places::kListPosition);
    listed(number, Decode(bytes));
    ++end.Listed;
    end.More = number < extent.Count;
    if (number % kPageRecords == 0) break;
  }
  if (end.Listed > 0) end.Count = extent.Count;
  taskFile.Unlock();
  CheckIo(places::kListUnlock);
  return end;
}

std::optional<TaskRecord> ReadTask(RecordFile& taskFile, std::int16_t k, LockWait* wait) {
  TaskRecordBytes bytes{};
  const bool locked = taskFile.Lock(RecordFile::LockKind::Shared, wait);
  CheckIo(places::kLoadLock);
  if (!locked) return std::nullopt;
  taskFile.Seek(k - 1);
  CheckIo(places::kLoadSeek);
  taskFile.Read(bytes);
  CheckIo(places::kLoadRead);
  taskFile.Unlock();
  CheckIo(places::kLoadUnlock);
  return Decode(bytes);
}

TaskFileRecords ReadAllTasks(RecordFile& taskFile, LockWait* wait) {
  // Large blocks, so that a file of thousands of records is read in a few calls.
  constexpr std::size_t kBlockRecords = 1024;
  TaskFileRecords result;
  FirstFailure failure;
  taskFile.OpenForReading();
  if (failure.Take()) return {{}, failure.Code};
  const bool locked = taskFile.Lock(RecordFile::LockKind::Shared, wait);
  TaskFileExtent extent;
  if (!failure.Take()) {
    if (!locked) {
      CloseAfterFailure(taskFile);
      return {{}, kLockGivenUp};
    }
    extent = MeasureTasks(taskFile);
    (void)failure.Take();
  }
  const std::int64_t count = extent.Count;
  // Room for the records at once, so that they are never moved as the vector grows; a foreign
  // file's count beyond what a task file holds reserves no more than that, and the rest grows.
  if (failure.Code == 0) {
    result.Records.reserve(static_cast<std::size_t>(std::min(count, kMaxTasks)));
  }
  std::vector<TaskRecordBytes>& records = result.Records;
  while (failure.Code == 0 && static_cast<std::int64_t>(records.size()) < count) {
    // Read straight into the records' place: they lie one after another without a gap.
    static_assert(sizeof(TaskRecordBytes) == kTaskRecordSize);
    const std::size_t start = records.size();
    const std::size_t want = std::min(static_cast<std::size_t>(count) - start, kBlockRecords);
    records.resize(start + want);
    const std::size_t got = taskFile.ReadRecords(
        std::span<std::uint8_t>(records[start].data(), want * kTaskRecordSize));
    const bool failed = failure.Take();
    records.resize(start + (failed ? 0 : got));
    if (failed) break;
  }
  // The lock goes with the descriptor.
  taskFile.Close();
  (void)failure.Take();
  result.Code = failure.Code;
  result.TornTail = failure.Code == 0 && extent.TornTail;
  return result;
}

}  // namespace merko
