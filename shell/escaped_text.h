#pragma once
// Text from outside (a file name, an argument) as a message on standard error shows it: no byte
// of it reaches the terminal as a control code.

#include <string>
#include <string_view>

namespace merko {

// Printable UTF-8 as it stands (umlauts included); control codes, C1 controls, the backslash and
// every byte that is no UTF-8 as \xNN (the backslash as \\).
[[nodiscard]] std::string EscapedText(std::string_view text);

// Appends the byte as \xNN, in upper-case hex digits.
void AppendEscapedByte(std::string& out, unsigned char byte);

}  // namespace merko
