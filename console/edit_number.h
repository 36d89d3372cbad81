#pragma once
// The number entry field: one real typed in place, with a comma or a point as the decimal
// separator, asked again until it is a number, then shown formatted where it was typed.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "numeric/real6.h"

namespace merko {

// The typed text made ready for conversion, all of it: every blank removed, the first comma made
// a point, and a "0" put in front of a leading point. Nothing typed is cut away, so that what the
// field stores is what was typed.
[[nodiscard]] std::string CleanNumberText(std::string_view text);

// The same rule in one pass from `text` into `room`, which holds text.size() + 1 characters; with
// `tabIsBlank` a tab is removed as a blank too. Returns the cleaned text, which lies in `room`.
std::string_view CleanNumberTextIn(std::string_view text, bool tabIsBlank, char* room);

// Reads a number at window column `column`, row `row` of the active window into `value`; the
// field is `width` characters and the accepted value is shown with `decimals` decimals in the
// status colours. A rejected text, or a number too large for six bytes, is answered with two
// bells and asked again. Returns with the cursor behind the shown value, the rest of the row
// blanked and the normal attribute.
void EditNumber(Console& console, int column, int row, int width, int decimals, Real6& value);

}  // namespace merko
