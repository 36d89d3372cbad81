/*
 * Prompt and erasure go straight to the console and only the line end through the channel, so
 * paper never carries the prompt.
 */
#include "console/report_pause.h"

#include "console/attributes.h"
#include "console/console_places.h"
#include "console/io_error.h"
#include "console/keys.h"
#include "console/layout.h"

namespace merko {

void PauseForReturn(Console& console, OutputKind outputKind, TextChannel& channel) {
  if (outputKind == OutputKind::Screen) {
    console.SetAttribute(kPromptAttribute);
    console.MoveCursor(kPausePromptColumn, console.CursorRow());
    WriteText(console.Screen(), " Weiter mit < RETURN > !! ", 0);
    CheckIo(places::kPausePrompt);
    console.SetAttribute(kBrightAttribute);
    int code;
    do {
      code = console.ReadKey();
    } while (code != keys::kReturn && code != keys::kEscape);
    if (code == keys::kEscape) return;
    // The 26-character prompt ends at column 75, so in the 78-column dialog window the cursor has
    // not wrapped and is still on its row.
    console.MoveCursor(kPausePromptColumn, console.CursorRow());
    console.ClearToEol();
  }
  WriteNewLine(channel);
  CheckIo(places::kPauseNewLine);
}

}  // namespace merko
