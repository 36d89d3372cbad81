#pragma once
// The number entry field: one real typed in place, with a comma or a point as the decimal
// separator, asked again until it is a number, then shown formatted where it was typed.

#include <string>

#include "console/console.h"
#include "numeric/real6.h"

namespace merko {

// The typed text made ready for conversion, all of it: every blank removed, the first comma made
// a point, and a "0" put in front of a leading point. Nothing typed is cut away, so that what the
// field stores is what was typed.
[[nodiscard]] std::string CleanNumberText(std::string text);

// Reads a number at window column `column`, row `row` of the active window into `value`; the
// field is `width` characters and the accepted value is shown with `decimals` decimals in the
// status colours. A rejected text, or a number too large for six bytes, is answered with two
// bells and asked again. Returns with the cursor behind the shown value, the rest of the row
// blanked and the normal attribute.
void EditNumber(Console& console, int column, int row, int width, int decimals, Real6& value);

}  // namespace merko
