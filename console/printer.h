#pragma once
// The printer seam: what the report channel needs of a printer. The platform gives the real one.

#include <cstdint>
#include <string_view>

#include "console/io_error.h"

namespace merko {

// The status bits of a ready printer, both set: bit 7 not busy and bit 4 selected.
inline constexpr std::uint8_t kPrinterReady = 144;

// The printer as the program sees it: a status byte (ready when it has both kPrinterReady bits)
// and a device that takes text. The text of one solve command is one print job: the device takes
// its writes and prints it whole at Finish, or throws it away at Drop, when nothing of it comes
// out.
class Printer {
 public:
  virtual ~Printer() = default;
  [[nodiscard]] virtual std::uint8_t Status() = 0;
  // Passes CP437 text on to the device; 0 or an error code.
  virtual int Write(std::string_view text) = 0;
  // Ends the current print job, if one is open; 0 or the error code of a job the device could
  // not complete.
  virtual int Finish() = 0;
  // Ends the current print job, if one is open, without printing any of it.
  virtual void Drop() = 0;
};

// A printer that is never ready.
class NoPrinter final : public Printer {
 public:
  std::uint8_t Status() override { return 0; }
  int Write(std::string_view) override { return DeviceWriteFault; }
  int Finish() override { return 0; }
  void Drop() override {}
};

}  // namespace merko
