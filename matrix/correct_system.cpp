/*
 * Corrects a system one element per round: asks for row and column, edits the element in place,
 * redraws the system and asks whether it is right. Row 0 or a yes ends the loop; edits already
 * made stay in the matrix.
 */
#include "matrix/correct_system.h"

#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/edit_number.h"
#include "console/layout.h"
#include "matrix/show_system.h"

namespace merko {
namespace {

const std::string kRowPrompt = " Änderung in  Zeile (0 für keine Änderung) -->  "_cp437;
const char* const kColumnPrompt = " Spalte  -->  ";
const char* const kConfirm = "Matrix richtig ? (j,n) ";

}  // namespace

void CorrectSystem(Console& console, Matrix& matrix, std::int16_t n) {
  // A count above 9 can only come from a foreign task record: the matrix has no such rows.
  if (n <= 1 || n > kMaxVariables) {
    ShowMessage(console, kNoSystem);
    return;
  }
  for (;;) {
    std::int16_t row = 0;
    AskInteger(console, kRowPrompt, row, 0, n);
    if (row == 0) {
      return;
    }
    std::int16_t column = 1;
    // Column n + 1 is the right-hand side; for n = 9 that is 10, the matrix's last column.
    AskInteger(console, kColumnPrompt, column, 1, static_cast<std::int16_t>(n + 1));
    // The grid positions count from this window's corner.
    console.SetWindow(kDialogWindow);
    NormalColours(console);
    EditNumber(console, GridColumn(column), GridRow(row), kGridFieldWidth, kGridDecimals,
               matrix[row][column]);
    ShowSystem(console, matrix, n);
    bool right = false;
    AskYesNo(console, kConfirm, right);
    if (right) {
      return;
    }
  }
}

}  // namespace merko
