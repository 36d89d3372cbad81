#pragma once
// Everything the program keeps for the whole run; handed to the commands as arguments.

#include <cstdint>

#include "console/console.h"
#include "console/report_channel.h"
#include "numeric/matrix.h"
#include "store/record_file.h"
#include "store/task_record.h"

namespace merko {

struct ProgramState {
  ProgramState(Console& console, Printer& printer) : OutputChannel(console, printer) {}

  Matrix CurrentMatrix{};
  Matrix WorkMatrix{};
  Matrix BasisMatrix{};
  Vector SolutionVector{};
  // Below 2 means that there is no system.
  std::int16_t VarCount = 0;
  RecordFile TaskFile{kTaskRecordSize};
  // Holds the printer state too: OutputChannel.PrinterOn() and OutputChannel.OutputKind().
  ReportChannel OutputChannel;
  bool QuitRequested = false;
  bool SingleStep = false;
};

}  // namespace merko
