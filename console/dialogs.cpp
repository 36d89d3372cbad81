/*
 * Puts one-line dialogs on the status line: a timed message, a standing status text, a yes/no
 * question and an integer prompt. These switch to the status window and its colours, write a
 * centred text, then hand back the normal attribute and the work window. No state is kept here;
 * window, cursor and attribute live in the Console, so a caller needing another window must set it
 * again afterwards.
 */
#include "console/dialogs.h"

#include <string>

#include "console/attributes.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "console/layout.h"
#include "console/parse_integer.h"

namespace merko {
namespace {

// How long a message stands in the status line.
constexpr int kMessageMilliseconds = 1500;
constexpr int kBeepHz = 400;

// Status-line texts stand right-aligned in a field of (length div 2) + 40, so that their middle
// is column 40.
void WriteCentred(Console& console, std::string_view text) {
  // A 20-character text gets a field of 50, so 30 blanks precede it and it fills columns 31 to 50.
  WriteText(console.Screen(), text, static_cast<int>(text.size() / 2 + 40));
}

void OpenStatusLine(Console& console) {
  console.SetWindow(kStatusLineWindow);
  StatusColours(console);
  console.ClearToEol();
}

void ReturnToWorkWindow(Console& console) {
  NormalColours(console);
  console.SetWindow(kDialogWindow);
}

}  // namespace

void StatusColours(Console& console) { console.SetAttribute(kStatusAttribute); }

void NormalColours(Console& console) { console.SetAttribute(Console::kStartupAttribute); }

void ShowMessage(Console& console, std::string_view text) {
  OpenStatusLine(console);
  WriteChar(console.Screen(), cp437::kBell, 0);
  WriteChar(console.Screen(), cp437::kBell, 0);
  WriteCentred(console, text);
  console.Wait(kMessageMilliseconds);
  // Clearing must come before the return, which switches windows; afterwards it would wipe the
  // work window instead.
  console.ClearWindow();
  ReturnToWorkWindow(console);
}

void ShowStatus(Console& console, std::string_view text) {
  OpenStatusLine(console);
  WriteCentred(console, text);
  ReturnToWorkWindow(console);
}

void AskYesNo(Console& console, std::string_view prompt, bool& answer) {
  OpenStatusLine(console);
  WriteCentred(console, prompt);
  int code;
  do {
    // An extended key takes two turns of this loop, one for its 0 and one for its scan code.
    code = keys::UpperCase(console.ReadKey());
  } while (code != 'J' && code != 'N');
  answer = code == 'J';
  console.ClearWindow();
  ReturnToWorkWindow(console);
}

void AskInteger(Console& console, std::string_view prompt, std::int16_t& value, std::int16_t low,
                std::int16_t high) {
  for (;;) {
    // Reopening the line on every round clears a rejected entry before the prompt is shown again.
    OpenStatusLine(console);
    WriteCentred(console, prompt);
    std::string line = console.ReadLine(255);
    ParsedInteger parsed = ParseInteger(line);
    // The range is tested before the cast, so narrowing cannot alter an accepted number; until
    // then `value` keeps its old content.
    if (parsed.Ok && parsed.Value >= low && parsed.Value <= high) {
      value = static_cast<std::int16_t>(parsed.Value);
      break;
    }
    WriteChar(console.Screen(), cp437::kBell, 0);
  }
  console.ClearToEol();
  ReturnToWorkWindow(console);
}

void Beep(Console& console, std::uint16_t milliseconds) {
  console.Tone(kBeepHz);
  console.Wait(milliseconds);
}

}  // namespace merko
