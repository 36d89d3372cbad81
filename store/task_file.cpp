#include "store/task_file.h"

#include "console/io_error.h"
#include "console/io_places.h"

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

}  // namespace

void PrepareTaskFile(RecordFile& taskFile) {
  taskFile.Assign("MERKO.Dat");
  taskFile.Open();
  int code = TakeIoResult();
  if (code == 2) {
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
  taskFile.Close();
  CheckIo(places::kCloseTaskFileAtStart);
}

int AppendRecord(RecordFile& taskFile, const TaskRecordBytes& bytes) {
  FirstFailure failure;
  taskFile.Assign(kTaskFileName);
  // A task file that has gone since start-up is made again; one that is there is never cut.
  taskFile.OpenOrCreate();
  if (failure.Take()) return failure.Code;
  std::int64_t count = taskFile.Count();
  if (failure.Take()) {
    // Without the count there is nothing known to cut back to; nothing has been written.
    taskFile.Close();
    (void)TakeIoResult();
    return failure.Code;
  }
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
  taskFile.Close();
  if (failure.Take()) {
    // Even when the record was written and flushed, a save reported as failed must not have
    // stored it: it is taken out again.
    taskFile.Open();
    taskFile.Truncate(count);
    taskFile.Close();
    (void)TakeIoResult();
  }
  return failure.Code;
}

ListPageEnd ReadListPage(RecordFile& taskFile,
                         const std::function<void(std::int64_t, const TaskRecord&)>& listed) {
  ListPageEnd end;
  end.More = !taskFile.AtEnd();
  CheckIo(places::kListEndTest);
  while (end.More) {
    TaskRecordBytes bytes{};
    taskFile.Read(bytes);
    CheckIo(places::kListRead);
    std::int64_t number = taskFile.Position();
    CheckIo(places::kListPosition);
    listed(number, Decode(bytes));
    ++end.Listed;
    end.More = !taskFile.AtEnd();
    CheckIo(places::kListEndTest);
    if (number % kPageRecords == 0) break;
  }
  if (end.Listed > 0) {
    end.Count = taskFile.Count();
    CheckIo(places::kListCount);
  }
  return end;
}

TaskRecord ReadTask(RecordFile& taskFile, std::int16_t k) {
  TaskRecordBytes bytes{};
  taskFile.Seek(k - 1);
  CheckIo(places::kLoadSeek);
  taskFile.Read(bytes);
  CheckIo(places::kLoadRead);
  return Decode(bytes);
}

}  // namespace merko
