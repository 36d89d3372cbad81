#include "platform/terminfo_codes.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace merko {
namespace {

// The console's colour order (blue is 1, red 4) is not the terminal's (red 1, blue 4).
constexpr std::array<int, 8> kTerminalColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

// Where tputs hands the bytes of the string Padded works on.
std::string* paddedOut = nullptr;

int AppendToPadded(int c) {
  paddedOut->push_back(static_cast<char>(c));
  return c;
}

}  // namespace

std::string RawCap(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  const auto notString = reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
  if (cap == nullptr || cap == notString) return {};
  return cap;
}

std::string Padded(const std::string& code) {
  if (code.empty()) return {};
  std::string out;
  paddedOut = &out;
  tputs(code.c_str(), 1, AppendToPadded);
  paddedOut = nullptr;
  return out;
}

std::string Cap(const char* name) { return Padded(RawCap(name)); }

TerminalCapabilities LoadedCapabilities() {
  TerminalCapabilities capabilities;
  capabilities.Known = true;
  capabilities.CursorAddressing = !RawCap("cup").empty();
  capabilities.ColourCodes = !RawCap("setaf").empty() && !RawCap("setab").empty();
  capabilities.Colours = std::max(0, tigetnum(const_cast<char*>("colors")));
  capabilities.ReverseVideo = !RawCap("rev").empty();
  return capabilities;
}

TerminalCodes TerminfoCodes() {
  TerminalCodes codes;
  // The parameters go in first; the padding marks are dealt with in the result.
  std::string cup = RawCap("cup");
  codes.Move = [cup](int row, int column) -> std::string {
    if (cup.empty()) return {};
    return Padded(tiparm(cup.c_str(), row, column));
  };
  std::string sgr0 = Cap("sgr0"), setaf = RawCap("setaf"), setab = RawCap("setab");
  std::string blink = Cap("blink"), bold = Cap("bold"), rev = Cap("rev");
  const TerminalCapabilities capabilities = LoadedCapabilities();
  const bool sixteen = capabilities.Colours >= 16;
  const bool colour = UsesColours(capabilities, std::getenv("NO_COLOR"));
  codes.Attribute = [=](std::uint8_t attribute) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    std::string out = sgr0;
    if (colour) {
      int f = kTerminalColour[fg & 7] + (sixteen && fg >= 8 ? 8 : 0);
      out += Padded(tiparm(setaf.c_str(), f));
      out += Padded(tiparm(setab.c_str(), static_cast<int>(kTerminalColour[bg])));
      if (!sixteen && fg >= 8) out += bold;
    } else if (bg != 0) {
      out += rev;
    }
    if ((attribute & 0x80) != 0) out += blink;
    return out;
  };
  codes.Clear = Cap("clear");
  return codes;
}

}  // namespace merko
