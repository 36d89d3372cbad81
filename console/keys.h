#pragma once
// The codes the PC keyboard reports: character codes of the control keys, and the scan codes
// that follow a character code 0 for a key without a character of its own; and how a letter key
// is taken in either case.

#include <cstdint>

namespace merko::keys {

// Character codes.
inline constexpr std::uint8_t kExtended = 0;  // the scan code comes at the next read
inline constexpr std::uint8_t kCtrlA = 1;
inline constexpr std::uint8_t kCtrlD = 4;
inline constexpr std::uint8_t kCtrlF = 6;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kReturn = 13;
inline constexpr std::uint8_t kCtrlS = 19;
inline constexpr std::uint8_t kEscape = 27;

// A letter key taken in either case: a to z give A to Z, every other code stays as it is.
[[nodiscard]] constexpr int UpperCase(int code) {
  return code >= 'a' && code <= 'z' ? code - 32 : code;
}

// Scan codes.
inline constexpr std::uint8_t kScanEscape = 1;
inline constexpr std::uint8_t kScanCtrlAt = 3;
inline constexpr std::uint8_t kScanBackspace = 14;
inline constexpr std::uint8_t kScanReturn = 28;
inline constexpr std::uint8_t kScanF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t kScanF9 = 67;
inline constexpr std::uint8_t kScanF10 = 68;
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPageUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPageDown = 81;
inline constexpr std::uint8_t kScanInsert = 82;
inline constexpr std::uint8_t kScanDelete = 83;
inline constexpr std::uint8_t kScanAlt1 = 120;  // Alt-1 to Alt-9 are 120 to 128
inline constexpr std::uint8_t kScanAlt0 = 129;
inline constexpr std::uint8_t kScanF11 = 133;
inline constexpr std::uint8_t kScanF12 = 134;

}  // namespace merko::keys
