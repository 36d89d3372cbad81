/*
 * Judges a terminal from a capability record and words the verdict, without touching the terminal
 * or the environment itself. LackOf picks the first shortcoming and RefusalLine turns it into one
 * line for the caller to print. ResizeRequest works from type name and size instead, and its empty
 * result doubles as the sign that the size suffices.
 */
#include "platform/terminal_fitness.h"

#include <algorithm>

#include "console/screen.h"

namespace merko {
namespace {

constexpr std::string_view kPrefix = "merko: ";
constexpr std::string_view kNoTerm = "merko: TERM ist nicht gesetzt (TERM is not set)\n";
constexpr std::string_view kUnknown = " ist unbekannt (not in the terminal database)\n";
constexpr std::string_view kNoCursorAddressing =
    " kann den Cursor nicht setzen (has no cursor addressing)\n";
constexpr std::string_view kTooFewColours =
    " hat zu wenig Farben für die Statuszeile (too few colours to tell the status line from "
    "the work area)\n";

// The name as the line shows it: no byte of TERM reaches the user's terminal as a control code.
std::string Named(std::string_view terminal) {
  std::string text = "Terminal \"";
  for (char c : terminal) {
    // Works for signed and unsigned char alike: a byte from 0x80 up is either negative or above
    // 0x7E. A quote would end the quoted name early.
    const bool printable = c >= 0x20 && c < 0x7F && c != '"';
    text += printable ? c : '?';
  }
  return text += '"';
}

}  // namespace

bool DrawsInColour(const TerminalCapabilities& capabilities) {
  return capabilities.ColourCodes && capabilities.Colours >= 8;
}

bool UsesColours(const TerminalCapabilities& capabilities, const char* noColour) {
  const bool noColourAsked = noColour != nullptr && *noColour != 0;
  return DrawsInColour(capabilities) && (!noColourAsked || !capabilities.ReverseVideo);
}

TerminalLack LackOf(const TerminalCapabilities& capabilities) {
  // Must come first: an unknown type has every other field false and would be blamed on cursor
  // addressing.
  if (!capabilities.Known) return TerminalLack::Description;
  if (!capabilities.CursorAddressing) return TerminalLack::CursorAddressing;
  if (!DrawsInColour(capabilities) && !capabilities.ReverseVideo) return TerminalLack::Colours;
  return TerminalLack::Nothing;
}

std::string RefusalLine(std::string_view terminal, TerminalLack lack) {
  if (lack == TerminalLack::Description && terminal.empty()) return std::string(kNoTerm);
  std::string line = std::string(kPrefix) + Named(terminal);
  switch (lack) {
    case TerminalLack::Description: return line += kUnknown;
    case TerminalLack::CursorAddressing: return line += kNoCursorAddressing;
    case TerminalLack::Colours:
    case TerminalLack::Nothing: break;
  }
  // Colours leaves the switch to end here.
  return line += kTooFewColours;
}

std::string ResizeRequest(std::string_view terminal, int width, int height) {
  const bool xterm = terminal == "xterm" || terminal.starts_with("xterm-");
  if (!xterm || (width >= ScreenModel::kColumns && height >= ScreenModel::kRows)) return {};
  // Rows go first: 100 x 20 yields 8;25;100, raising the height and keeping the width.
  return "\x1b[8;" + std::to_string(std::max(height, ScreenModel::kRows)) + ';' +
         std::to_string(std::max(width, ScreenModel::kColumns)) + 't';
}

}  // namespace merko
