#include "store/save_task.h"

namespace merko {

void SaveTask(Console& console, Matrix matrix, std::int16_t varCount, RecordFile& taskFile) {
  (void)console;
  (void)matrix;
  (void)varCount;
  (void)taskFile;
}

}  // namespace merko
