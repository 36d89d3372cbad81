#pragma once
// The two colour settings and the small dialogs every command uses in the status line (screen
// row 25). Every dialog returns with the work window (columns 2 to 79, rows 4 to 23) active, the
// cursor at its top-left and the normal attribute; the caller's window is not restored.

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace merko {

void StatusColours(Console& console);
void NormalColours(Console& console);

// The texts are CP437.
void ShowMessage(Console& console, std::string_view text);
// Shows the text in the status line as ShowMessage does, without bells, and leaves it standing
// while the program works on.
void ShowStatus(Console& console, std::string_view text);
void AskYesNo(Console& console, std::string_view prompt, bool& answer);
void AskInteger(Console& console, std::string_view prompt, std::int16_t& value, std::int16_t low,
                std::int16_t high);
// The length of every beep the program gives.
inline constexpr std::uint16_t kBeepMilliseconds = 300;
void Beep(Console& console, std::uint16_t milliseconds);

}  // namespace merko
