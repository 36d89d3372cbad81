#pragma once
// The import's file step: records appended to the task file all at once or not at all. The old
// records and the new ones are written into a new temporary file, made durable and renamed over
// the task file in one step, so that a kill, a power loss, a full disk or a file-size limit at
// any moment leaves either the old file or the old file followed by every new record. Nothing
// here touches the screen, and nothing stops the program: every failure is a result.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/record_file.h"
#include "store/task_file.h"
#include "store/task_record.h"

namespace merko {

// What AppendAllOrNothing gives when the records would take the file past the most tasks it may
// hold; kLockGivenUp (store/task_file.h) when the wait gave up.
inline constexpr int kTooManyTasks = -2;
// An ending signal came before the rename: nothing is stored, and the copy is gone.
inline constexpr int kStoppedBySignal = -3;

struct AllOrNothing {
  int Code = 0;            // 0 when every record is stored
  std::int64_t Count = 0;  // the task file's whole records, when they were counted
};

// Appends `adding` records to the task file `name` (MERKO.DAT in the current directory unless
// another is named), created empty when it is missing as a save creates it,
// under the exclusive lock (with `wait` while another program holds it). `block` holds the
// records, unless `adding` is past kMaxTasks alone. A trailing partial record is left out, as
// a save overwrites it. The temporary file stands beside the file the task file's name leads to,
// with its mode and, as far as the process may, its owner and group; it is removed on every
// failure. An ending signal that comes from the temporary file's creation up to the rename
// removes it and ends the program (kStoppedBySignal when its handler returned); once the rename
// is made, the ending signals stay held for the rest of the process, whose status is then to
// say that the records are stored. No code is left pending.
[[nodiscard]] AllOrNothing AppendAllOrNothing(RecordFile& taskFile,
                                              std::span<const std::uint8_t> block,
                                              std::int64_t adding, LockWait* wait = nullptr,
                                              const std::string& name = kTaskFileName);

// The records of an import, gathered as its texts are read: encoded and kept up to the most tasks
// a file may hold, past that only counted, so that a text of endless systems is never held whole.
class ImportBlock {
 public:
  void Add(const TaskRecord& record);
  [[nodiscard]] std::int64_t Count() const { return count_; }
  // Pre: Count() <= kMaxTasks, or the bytes are not looked at.
  [[nodiscard]] std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t count_ = 0;
};

// The block's records appended as the call above appends them.
[[nodiscard]] AllOrNothing AppendAllOrNothing(RecordFile& taskFile, const ImportBlock& block,
                                              LockWait* wait = nullptr,
                                              const std::string& name = kTaskFileName);

}  // namespace merko
