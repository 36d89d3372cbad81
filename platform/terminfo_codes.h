#pragma once
// The terminal's own codes, read from the terminal description that ncurses loaded: what it
// offers, and the bytes of its strings with their padding marks dealt with, so that no mark
// reaches the screen as text.
// Pre, for every function here: a terminal description is loaded (setupterm or newterm).

#include <string>

#include "console/screen_painter.h"
#include "platform/terminal_fitness.h"

namespace merko {

// The terminfo string capability `name` as the database holds it, padding marks ("$<5>")
// included; empty where the terminal has none.
[[nodiscard]] std::string RawCap(const char* name);

// The bytes that `code` (a terminfo string, parameters already put in) sends: tputs turns its
// padding marks into the pad characters the line needs, or into nothing where the terminal
// needs none.
[[nodiscard]] std::string Padded(const std::string& code);

// The bytes the string capability `name`, which takes no parameters, sends.
[[nodiscard]] std::string Cap(const char* name);

// What the loaded terminal description offers.
[[nodiscard]] TerminalCapabilities LoadedCapabilities();

// The codes the screen painter draws with: 16 colours where the terminal has them, else 8 with
// bold for the bright foregrounds, reverse video where the screen is not drawn in colour (see
// UsesColours); blink as blink.
[[nodiscard]] TerminalCodes TerminfoCodes();

}  // namespace merko
