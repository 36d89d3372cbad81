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

// The text of a report as the spooler takes it: UTF-8, code page 437's box characters and
// umlauts as their Unicode characters; line ends (13, 10) and the other control codes the
// program writes (the bell, 7) pass as they are.
[[nodiscard]] std::string PrintableText(std::string_view cp437);

// Ready (status kPrinterReady) when a default destination exists, its printer-state is idle or
// processing and it accepts jobs; otherwise 0. The text of one solve
// command is one job of type text/plain: created at the first write, every write passed on as it
// comes, completed by Finish. A job that cannot be created, written or completed is a device
// write fault.
class CupsPrinter final : public Printer {
 public:
  CupsPrinter() = default;
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  std::uint8_t Status() override;
  int Write(std::string_view text) override;
  int Finish() override;

 private:
  bool OpenJob();
  void DropJob(bool cancel);

  cups_dest_s* dest_ = nullptr;
  _cups_dinfo_s* info_ = nullptr;
  int jobId_ = 0;
};

}  // namespace merko
