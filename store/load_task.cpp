#include "store/load_task.h"

namespace merko {

void LoadTask(Console& console, Matrix& matrix, std::int16_t& varCount, RecordFile& taskFile) {
  (void)console;
  (void)matrix;
  (void)varCount;
  (void)taskFile;
}

}  // namespace merko
