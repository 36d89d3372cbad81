#include "matrix/show_system.h"

#include "console/dialogs.h"

namespace merko {
namespace {

const char* const kNoSystem = "Bitte zuerst eine Matrix eingeben !";
const char* const kHeading = "Das lineare Gleichungssystem lautet:";

// The largest system the matrix holds: rows 1 to 9, the right-hand side in column 10.
constexpr int kMaxVariables = kMatrixRows - 1;

}  // namespace

void ShowSystem(Console& console, Matrix matrix, std::int16_t n) {
  // A count above 9 can only come from a foreign task record; the matrix has no room for it, so
  // it is no system to show.
  if (n <= 1 || n > kMaxVariables) {
    ShowMessage(console, kNoSystem);
    return;
  }
  TextChannel& screen = console.Screen();
  console.ClearWindow();
  console.MoveCursor(7, 2);
  WriteText(screen, kHeading, 0);
  for (int j = 1; j <= n; ++j) {
    console.MoveCursor(7 * j + 5, 4);
    WriteChar(screen, 'x', 0);
    WriteInteger(screen, j, 1);
  }
  console.MoveCursor(7 * n + 12, 4);
  WriteChar(screen, 'b', 0);
  for (int i = 1; i <= n; ++i) {
    console.MoveCursor(7, i + 5);
    WriteInteger(screen, i, 1);
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n + 1; ++j) {
      console.MoveCursor(7 * j + 2, i + 5);
      WriteReal(screen, matrix[i][j].Value(), 6, 2);
    }
  }
}

}  // namespace merko
