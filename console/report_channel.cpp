#include "console/report_channel.h"

#include "console/dialogs.h"

namespace merko {

void ReportChannel::BindToScreen() {
  // A job that fails to complete here has no one left to report to: the channel is given up.
  if (onPrinter_) (void)printer_.Finish();
  onPrinter_ = false;
}

void ReportChannel::BindToPrinter() { onPrinter_ = true; }

int ReportChannel::FinishJob() { return onPrinter_ ? printer_.Finish() : 0; }

void ReportChannel::DropJob() {
  if (onPrinter_) printer_.Drop();
}

int ReportChannel::Deliver(std::string_view text) {
  if (onPrinter_) return printer_.Write(text);
  console_.Put(text);
  return 0;
}

void SwitchPrinter(Console& console, bool printerOn, ReportChannel& channel) {
  if (printerOn) {
    if ((channel.Device().Status() & kPrinterReady) == kPrinterReady) {
      channel.BindToPrinter();
    } else {
      ShowMessage(console, "Drucker nicht bereit ! ");
      channel.BindToScreen();
    }
  } else {
    channel.BindToScreen();
  }
}

}  // namespace merko
