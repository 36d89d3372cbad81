#include "matrix/enter_system.h"

namespace merko {

void EnterSystem(Console& console, Matrix& matrix, std::int16_t& n) {
  (void)console;
  (void)matrix;
  (void)n;
}

}  // namespace merko
