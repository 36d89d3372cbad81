#include "matrix/list_matrix.h"

#include <algorithm>

#include "matrix/matrix_places.h"

namespace merko {
namespace {

// Two blanks and the vertical line (code 179) between the coefficients and the right-hand side.
constexpr char kBar[] = "  \xB3";

}  // namespace

void ListMatrix(TextChannel& channel, const Matrix& matrix, std::int16_t n) {
  // The matrix has no rows or columns beyond 9 variables.
  const int last = std::min<int>(n, kMatrixRows - 1);
  for (int i = 1; i <= last; ++i) {
    for (int j = 1; j <= last; ++j) {
      WriteReal(channel, matrix[i][j].Value(), 7, 2);
      CheckIo(places::kListElement);
    }
    WriteText(channel, kBar, 0);
    WriteReal(channel, matrix[i][last + 1].Value(), 7, 2);
    WriteNewLine(channel);
    CheckIo(places::kListLine);
  }
}

}  // namespace merko
