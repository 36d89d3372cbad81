#include "matrix/enter_system.h"

#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/edit_number.h"
#include "console/layout.h"
#include "matrix/matrix_places.h"
#include "matrix/show_system.h"

namespace merko {
namespace {

const std::string kCountPrompt = "Wie viele Variable hat Ihr System ? (0 oder 1 --> Menü) "_cp437;
const char* const kEntryHeading = "Geben Sie nun die (erweiterte) Matrix ein : ";

// The element fields of an n-variable system in screen coordinates, reaching one column and one
// row past the last field.
Window FieldsWindow(int n) {
  const int left = kDialogWindow.Left - 1;
  const int top = kDialogWindow.Top - 1;
  return {left + GridColumn(1), top + GridRow(1), left + GridColumn(n + 1) + kGridFieldWidth,
          top + GridRow(n + 1)};
}

}  // namespace

void EnterSystem(Console& console, Matrix& matrix, std::int16_t& n) {
  console.ClearWindow();
  for (int i = 1; i < kMatrixRows; ++i) {
    for (int j = 1; j < kMatrixColumns; ++j) {
      matrix[i][j] = Real6{};
    }
  }
  AskInteger(console, kCountPrompt, n, 0, kMaxVariables);
  if (n < 2) {
    return;
  }

  NormalColours(console);
  console.SetWindow(kDialogWindow);
  ShowSystem(console, matrix, n);
  console.MoveCursor(kGridHeadingColumn, kGridHeadingRow);
  WriteText(console.Screen(), kEntryHeading, 0);
  WriteNewLine(console.Screen());
  CheckIo(places::kEntryHeading);

  // Blank the element fields; the headings and the equation numbers stay.
  console.SetWindow(FieldsWindow(n));
  console.ClearWindow();
  console.SetWindow(kDialogWindow);

  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n + 1; ++j) {
      EditNumber(console, GridColumn(j), GridRow(i), kGridFieldWidth, kGridDecimals, matrix[i][j]);
    }
  }
  Beep(console, kBeepMilliseconds);
}

}  // namespace merko
