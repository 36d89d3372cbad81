/*
 * Hands the caller ownership of a NoPrinter as the system printer.
 */
#include "console/system_printer.h"

namespace merko {

std::unique_ptr<Printer> MakeSystemPrinter() { return std::make_unique<NoPrinter>(); }

}  // namespace merko
