#pragma once
// The attribute bytes the program writes with: background in bits 4 to 6, foreground in bits 0
// to 3, blinking in bit 7.

#include <cstdint>

namespace merko {

// Light grey on black: the screen at start and the work window.
inline constexpr std::uint8_t kNormalAttribute = 7;
// White on black: what the report pause leaves behind its prompt.
inline constexpr std::uint8_t kBrightAttribute = 15;
// Dark grey on light grey: the title bar, the key line and the status line.
inline constexpr std::uint8_t kStatusAttribute = 120;
// Blinking black on white: the report pause's prompt.
inline constexpr std::uint8_t kPromptAttribute = 240;

}  // namespace merko
