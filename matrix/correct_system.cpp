#include "matrix/correct_system.h"

namespace merko {

void CorrectSystem(Console& console, Matrix& matrix, std::int16_t n) {
  (void)console;
  (void)matrix;
  (void)n;
}

}  // namespace merko
