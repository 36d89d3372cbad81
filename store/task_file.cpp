#include "store/task_file.h"

#include "console/io_error.h"
#include "store/store_places.h"

namespace merko {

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
  taskFile.Close();
  CheckIo(places::kCloseTaskFileAtStart);
}

}  // namespace merko
