#pragma once
// Whether a terminal can show the screen at all, told from what its terminal description
// offers, and what an xterm-compatible terminal that is too small for it is asked to become.

#include <string>
#include <string_view>

namespace merko {

// The exit status of a refused terminal, as shell tools have it for a usage error.
inline constexpr int kTerminalRefusedStatus = 2;

// What the terminal description offers; all false and 0 when the database has none.
struct TerminalCapabilities {
  bool Known = false;             // the terminal database describes the type
  bool CursorAddressing = false;  // cup
  bool ColourCodes = false;       // setaf and setab
  int Colours = 0;                // colors; 0 when absent
  bool ReverseVideo = false;      // rev
};

// The first thing that keeps a terminal from showing the screen.
enum class TerminalLack {
  Nothing,
  Description,       // TERM unset, or a type the terminal database does not know
  CursorAddressing,  // the cells cannot be drawn where they belong
  Colours,           // the status line and the title bar would look like the work area
};

// True when the screen is drawn in its colours: eight of them at least, with codes for the
// foreground and the background. Otherwise the status line and the title bar stand out in
// reverse video.
[[nodiscard]] bool DrawsInColour(const TerminalCapabilities& capabilities);

[[nodiscard]] TerminalLack LackOf(const TerminalCapabilities& capabilities);

// Whether the screen is drawn in its colours for a user whose NO_COLOR is `noColour` (its value,
// nullptr when unset). Set and not empty, it asks for what a terminal without colours shows:
// reverse video for the status line and the title bar. A terminal without reverse video keeps
// its colours, the only thing it has to set them apart.
[[nodiscard]] bool UsesColours(const TerminalCapabilities& capabilities, const char* noColour);

// The one line, line end included, that refuses the terminal named `terminal` (TERM as found,
// any bytes: only printable ASCII is shown, everything else as "?").
// Pre: `lack` is not Nothing.
[[nodiscard]] std::string RefusalLine(std::string_view terminal, TerminalLack lack);

// What an xterm-compatible terminal (a type named xterm or xterm-...) of `width` columns and
// `height` rows is asked for when it is smaller than the screen: CSI 8 ; rows ; columns t, with
// at least 80 x 25 and no side smaller than it is now. Empty when nothing is asked.
[[nodiscard]] std::string ResizeRequest(std::string_view terminal, int width, int height);

}  // namespace merko
