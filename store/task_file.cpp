#include "store/task_file.h"

#include <algorithm>

#include "console/io_error.h"
#include "store/store_places.h"
#include "store/terminating_signals.h"

namespace merko {
namespace {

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

}  // namespace

void PrepareTaskFile(RecordFile& taskFile) {
  taskFile.Assign("MERKO.Dat");
  taskFile.Open();
  int code = TakeIoResult();
  if (code == FileNotFound) {
    // Not there yet: the first start in this directory. A new file gets the upper-case name.
    taskFile.Assign(kTaskFileName);
    taskFile.Create();
    CheckIo(places::kCreateTaskFile);
    taskFile.Assign("MERKO.Dat");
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
  std::int64_t count = 0;
  if (!failure.Take()) {
    if (!locked) {
      CloseAfterFailure(taskFile);
      return kLockGivenUp;
    }
    count = taskFile.Count();
    (void)failure.Take();
  }
  if (failure.Code != 0) {
    // Without the count there is nothing known to cut back to; nothing has been written.
    CloseAfterFailure(taskFile);
    return failure.Code;
  }
  {
    // An ending signal waits until the records are whole or gone.
    TerminatingSignalsHeld held;
    taskFile.Seek(count);
    if (!failure.Take()) {
      taskFile.WriteRecords(block);
      if (!failure.Take()) {
        taskFile.Flush();
        (void)failure.Take();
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
  end.More = !taskFile.AtEnd();
  CheckIo(places::kListFirstEndTest);
  while (end.More) {
    TaskRecordBytes bytes{};
    taskFile.Read(bytes);
    CheckIo(places::kListRead);
    std::int64_t number = taskFile.Position();
    CheckIo(places::kListPosition);
    listed(number, Decode(bytes));
    ++end.Listed;
    end.More = !taskFile.AtEnd();
    CheckIo(places::kListNextEndTest);
    if (number % kPageRecords == 0) break;
  }
  if (end.Listed > 0) {
    end.Count = taskFile.Count();
    CheckIo(places::kListCount);
  }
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
  std::int64_t length = 0;
  if (!failure.Take()) {
    if (!locked) {
      CloseAfterFailure(taskFile);
      return {{}, kLockGivenUp};
    }
    length = taskFile.Length();
    (void)failure.Take();
  }
  const auto count = length / static_cast<std::int64_t>(kTaskRecordSize);
  std::vector<std::uint8_t> block;
  while (failure.Code == 0 && static_cast<std::int64_t>(result.Records.size()) < count) {
    const auto left = static_cast<std::size_t>(count) - result.Records.size();
    block.resize(std::min(left, kBlockRecords) * kTaskRecordSize);
    const std::size_t got = taskFile.ReadRecords(block);
    if (failure.Take()) break;
    for (std::size_t r = 0; r < got; ++r) {
      TaskRecordBytes& bytes = result.Records.emplace_back();
      std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(r * kTaskRecordSize), kTaskRecordSize,
                  bytes.begin());
    }
  }
  if (failure.Code == 0 && length % static_cast<std::int64_t>(kTaskRecordSize) != 0) {
    failure.Code = ShortRead;
  }
  // The lock goes with the descriptor.
  taskFile.Close();
  (void)failure.Take();
  result.Code = failure.Code;
  return result;
}

}  // namespace merko
