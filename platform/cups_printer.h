#pragma once
// The printer as this machine has it: the default destination of the print spooler (CUPS).

#include <cstdint>
#include <string>
#include <string_view>

#include "console/output_channel.h"

// The spooler's own types, kept out of every other file.
struct cups_dest_s;
struct _cups_dinfo_s;  // NOLINT(bugprone-reserved-identifier): the spooler names it so

namespace merko {

// Ready (status kPrinterReady: not busy and selected) when a default destination exists, its
// printer-state is idle or processing and it accepts jobs; otherwise 0. The text of one solve
// command is one job of type text/plain. Its writes are held until Finish, which submits the
// whole job, so that a job thrown away with Drop never reaches the spooler and no sheet comes
// out. A job that cannot be created, written or completed is a device failure, a device write
// fault, at Finish.
class CupsPrinter final : public Printer {
 public:
  CupsPrinter() = default;
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  std::uint8_t Status() override;
  int Write(std::string_view text) override;
  int Finish() override;
  void Drop() override;

 private:
  bool OpenJob();
  void DropJob(bool cancel);

  std::string held_;  // the job's text so far, as the spooler takes it
  cups_dest_s* dest_ = nullptr;
  _cups_dinfo_s* info_ = nullptr;
  int jobId_ = 0;
};

}  // namespace merko
