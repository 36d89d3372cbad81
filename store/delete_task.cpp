#include "store/delete_task.h"

namespace merko {

void DeleteTask(Console& console, RecordFile& taskFile) {
  (void)console;
  (void)taskFile;
}

}  // namespace merko
