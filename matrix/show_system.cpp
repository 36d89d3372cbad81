#include "matrix/show_system.h"

namespace merko {

void ShowSystem(Console& console, Matrix matrix, std::int16_t n) {
  (void)console;
  (void)matrix;
  (void)n;
}

}  // namespace merko
