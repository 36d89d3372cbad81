#pragma once
// The task file "MERKO.DAT": a headerless sequence of 694-byte task records, and what the
// commands do with it apart from their dialogs. Nothing here touches the screen.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "store/record_file.h"
#include "store/task_record.h"

namespace merko {

inline constexpr const char* kTaskFileName = "MERKO.DAT";
// The name the task file is looked for by. Names are matched without regard to letter case, so
// every spelling of an existing file is found by it; a new file gets kTaskFileName.
inline constexpr const char* kTaskFileSpelling = "MERKO.Dat";
inline constexpr const char* kTempFileName = "MERKO.TMP";
// The list shows this many records before it asks for a number.
inline constexpr int kPageRecords = 18;
// The most tasks a file may hold: the list's and the delete's 16-bit numbers reach no further.
inline constexpr std::int64_t kMaxTasks = 32767;

// The start-up step: makes sure the task file exists. A missing file is created empty; an
// existing one is never cut, even when it cannot be opened now. The file as it is now is
// remembered (RecordFile::Remember) as the one the numbers of a delete refer to until the next
// list. A failure to create, look at or close it ends the program with the I/O error stop.
void PrepareTaskFile(RecordFile& taskFile);

// How much of the open task file holds tasks. A power cut during a save or an import can leave
// the end of the file torn: a partial record (the write cut short), or whole records of zero bytes
// (a file system that shows an unwritten append as zeros). Such a tail is no task: the file's
// tasks are its whole records before it, and the next save, delete or import cuts it off. The tail
// is the partial record at the end, if any, with the run of whole records before it whose 694
// bytes are all zero; a zero record followed by any record that is not is a task (of 0
// variables) like any other, as is a whole record that is not all zero. No record this program
// writes is all zero: each has 2 to 9 variables.
struct TaskFileExtent {
  std::int64_t Count = 0;  // the whole records before the tail
  bool TornTail = false;   // the file goes on after them
};

// Measures the open task file, reading back over its trailing zero records; the position stays
// where it was. A failure leaves its code pending, with the extent so far.
[[nodiscard]] TaskFileExtent MeasureTasks(RecordFile& taskFile);

// What AppendRecord gives when the wait for another program's lock was given up.
inline constexpr int kLockGivenUp = -1;

// The save's file step: appends the record after the file's tasks (MeasureTasks), in place of a
// torn tail, and makes it durable, with the file's name when the save made the file. On any
// failure the file is cut back to the tasks it had, so that no partial record stays and a save
// reported as failed has stored nothing. The code of the first failure is the result
// (0 when stored, kLockGivenUp when `wait` gave up before anything was written); no code is left
// pending. A save only appends: the remembered file stays as it was.
[[nodiscard]] int AppendRecord(RecordFile& taskFile, const TaskRecordBytes& bytes,
                               LockWait* wait = nullptr);
// The same for whole records at once (`block` a multiple of the record size): all of them are
// stored, in one write, or none.
[[nodiscard]] int AppendRecords(RecordFile& taskFile, std::span<const std::uint8_t> block,
                                LockWait* wait = nullptr);

// How a page of the list ended: whether tasks remain after it, and the number of tasks when the
// page listed anything (the bound of the number asked for after it).
struct ListPageEnd {
  int Listed = 0;
  bool More = false;
  std::int64_t Count = 0;
  bool GivenUp = false;   // `wait` gave up: nothing was read
  bool TornTail = false;  // the file ends in a torn tail, passed over
};

// Reads the list of the open task file from its position on, record by record, up to the end of
// the page (a record number that is a multiple of 18) or of the file's tasks, passing over a torn
// tail; `listed` is called with the number and the record as each is read. The file listed is
// remembered as the one the numbers refer to. Every read is stopping.
ListPageEnd ReadListPage(RecordFile& taskFile,
                         const std::function<void(std::int64_t, const TaskRecord&)>& listed,
                         LockWait* wait = nullptr);

// Record k (1-based) of the open task file; nothing when `wait` gave up. Reading is stopping.
[[nodiscard]] std::optional<TaskRecord> ReadTask(RecordFile& taskFile, std::int16_t k,
                                                 LockWait* wait = nullptr);

// Every task of the task file `taskFile` names, and the code of the first failure (0 when all
// were read).
struct TaskFileRecords {
  std::vector<TaskRecordBytes> Records;
  int Code = 0;
  bool TornTail = false;  // a torn tail after them was passed over
};

// Reads the task file whole, under one shared lock (with `wait` while another program holds the
// file; Code is kLockGivenUp when it gave up), so that no save or delete of another instance is
// seen half done; a file that may only be read is read all the same. The file is closed again
// before the records are handed over, and no code is left pending.
[[nodiscard]] TaskFileRecords ReadAllTasks(RecordFile& taskFile, LockWait* wait = nullptr);

}  // namespace merko
