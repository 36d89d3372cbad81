#pragma once
// The report channel: solution reports and the single-step trace go to the screen or, when
// switched on and ready, to the printer.

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/io_error.h"
#include "console/output_kind.h"
#include "console/text_channel.h"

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

class ReportChannel final : public TextChannel {
 public:
  ReportChannel(Console& console, Printer& printer) : console_(console), printer_(printer) {}

  // Releasing the printer ends its open job.
  void BindToScreen();
  void BindToPrinter();
  // Opening for writing is an empty step: both destinations take text at any time.
  void Open() {}
  // Ends the open print job while the channel is on the printer; 0 or the device's error code.
  [[nodiscard]] int FinishJob();
  // Throws the open print job away while the channel is on the printer: none of it is printed.
  void DropJob();
  // The printer state is held here alone: `PrinterOn` while the channel is on the printer, with
  // `OutputKind` Printer; otherwise Screen.
  [[nodiscard]] bool PrinterOn() const { return onPrinter_; }
  [[nodiscard]] merko::OutputKind OutputKind() const {
    return onPrinter_ ? OutputKind::Printer : OutputKind::Screen;
  }
  [[nodiscard]] Printer& Device() { return printer_; }
  int Deliver(std::string_view text) override;

 private:
  Console& console_;
  Printer& printer_;
  bool onPrinter_ = false;
};

// Puts the channel on the printer when `printerOn` asks for it and the printer is ready; on the
// screen otherwise, after the message when the printer was asked for and is not ready.
void SwitchPrinter(Console& console, bool printerOn, ReportChannel& channel);

// After each listed matrix of the single-step trace: on the screen, a prompt and a wait for
// Return or ESC; then a line end on the channel (none after ESC).
void PauseForReturn(Console& console, OutputKind outputKind, TextChannel& channel);

}  // namespace merko
