#pragma once
// The printer of this machine: the print spooler's default destination.

#include <memory>

#include "console/printer.h"

namespace merko {

[[nodiscard]] std::unique_ptr<Printer> MakeSystemPrinter();

}  // namespace merko
