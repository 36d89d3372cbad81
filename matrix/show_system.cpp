#include "matrix/show_system.h"

#include "console/dialogs.h"
#include "console/layout.h"

namespace merko {
namespace {

const char* const kHeading = "Das lineare Gleichungssystem lautet:";

}  // namespace

void ShowSystem(Console& console, const Matrix& matrix, std::int16_t n) {
  // A count above 9 can only come from a foreign task record; the matrix has no room for it, so
  // it is no system to show.
  if (n <= 1 || n > kMaxVariables) {
    ShowMessage(console, kNoSystem);
    return;
  }
  TextChannel& screen = console.Screen();
  console.ClearWindow();
  console.MoveCursor(kGridHeadingColumn, kGridHeadingRow);
  WriteText(screen, kHeading, 0);
  for (int j = 1; j <= n; ++j) {
    console.MoveCursor(GridLabelColumn(j), kGridLabelRow);
    WriteChar(screen, 'x', 0);
    WriteInteger(screen, j, 1);
  }
  console.MoveCursor(GridLabelColumn(n + 1), kGridLabelRow);
  WriteChar(screen, 'b', 0);
  for (int i = 1; i <= n; ++i) {
    console.MoveCursor(kGridNumberColumn, GridRow(i));
    WriteInteger(screen, i, 1);
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n + 1; ++j) {
      console.MoveCursor(GridColumn(j), GridRow(i));
      WriteReal(screen, matrix[i][j].Value(), kGridFieldWidth, kGridDecimals);
    }
  }
}

}  // namespace merko
