#pragma once
// The augmented matrix on screen as a grid: heading, column headings, equation numbers and every
// element in a fixed field. Element (i, j) stands at window column 7j + 2, row i + 5.

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "numeric/matrix.h"

namespace merko {

// The refusal of a command that needs a system while there is none, and the save command's
// variant of it, which ends in a blank.
inline constexpr std::string_view kNoSystemWithBlank = "Bitte zuerst eine Matrix eingeben ! ";
inline constexpr std::string_view kNoSystem =
    kNoSystemWithBlank.substr(0, kNoSystemWithBlank.size() - 1);

void ShowSystem(Console& console, const Matrix& matrix, std::int16_t n);

}  // namespace merko
