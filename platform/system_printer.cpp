/*
 * Ties the abstract printer to CUPS, so callers never name the concrete class.
 */
#include "platform/system_printer.h"

#include "platform/cups_printer.h"

namespace merko {

std::unique_ptr<Printer> MakeSystemPrinter() { return std::make_unique<CupsPrinter>(); }

}  // namespace merko
