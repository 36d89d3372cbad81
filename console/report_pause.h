#pragma once
// The pause of the single-step trace after each matrix it lists: on the screen it waits for the
// reader, on paper it is a line end.

#include "console/console.h"
#include "console/output_kind.h"
#include "console/text_channel.h"

namespace merko {

// After each listed matrix of the single-step trace: on the screen, a prompt and a wait for
// Return or ESC; then a line end on the channel (none after ESC).
void PauseForReturn(Console& console, OutputKind outputKind, TextChannel& channel);

}  // namespace merko
