#include "store/task_file.h"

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

// A save reported as failed must not have stored its record, even when the record reached the
// disk before the failure: it is taken out again while it is still the last one.
void TakeBack(RecordFile& taskFile, std::int64_t count, const TaskRecordBytes& bytes) {
  taskFile.Open();
  taskFile.Lock(RecordFile::LockKind::Exclusive);
  if (PendingIoError() == 0 &&
      taskFile.Length() == (count + 1) * static_cast<std::int64_t>(kTaskRecordSize)) {
    TaskRecordBytes last{};
    taskFile.Seek(count);
    taskFile.Read(last);
    if (PendingIoError() == 0 && last == bytes) {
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
  FirstFailure failure;
  taskFile.Assign(kTaskFileName);
  // A task file that has gone since start-up is made again; one that is there is never cut.
  taskFile.OpenOrCreate();
  if (failure.Take()) return failure.Code;
  // Another instance's save or delete ends before the length is measured, and none begins
  // before this record is in place or taken out again.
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
    // An ending signal waits until the record is whole or gone.
    TerminatingSignalsHeld held;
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
  }
  taskFile.Close();
  if (failure.Take()) TakeBack(taskFile, count, bytes);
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

}  // namespace merko
