#pragma once
// What the elimination trace and the solution report read from the program state: the channel
// they write to and the switches of this solve. Handed down explicitly by the solve command.

#include "console/output_kind.h"
#include "console/text_channel.h"

namespace merko {

// The decimals of a single solution with the single-step trace, and of --solve unless it is told
// otherwise.
inline constexpr int kDefaultDecimals = 6;

struct ReportSettings {
  TextChannel& OutputChannel;
  merko::OutputKind OutputKind;
  bool SingleStep;
  // The decimals of a single solution when the report is not to ask for them in the status line
  // (0 to kMaxDecimals); -1 asks. The single-step trace always shows kDefaultDecimals.
  int Decimals = -1;

  [[nodiscard]] bool PrinterOn() const { return OutputKind == OutputKind::Printer; }
};

}  // namespace merko
