#pragma once
// The report channel: solution reports and the single-step trace go to the screen or, when
// switched on and ready, to the printer.

#include <string_view>

#include "console/console.h"
#include "console/output_kind.h"
#include "console/printer.h"
#include "console/text_channel.h"

namespace merko {

class ReportChannel final : public TextChannel {
 public:
  ReportChannel(Console& console, Printer& printer) : console_(console), printer_(printer) {}

  // Releasing the printer ends its open job.
  void BindToScreen();
  void BindToPrinter();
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

}  // namespace merko
