#pragma once
// The printer as this machine has it: the default destination of the print spooler (CUPS).

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/printer.h"

namespace merko {

// The spooler's library and connection, kept out of every other file.
struct CupsSession;

// Ready (status kPrinterReady: not busy and selected) when a default destination exists, its
// printer-state is idle or processing and it accepts jobs; otherwise 0. The text of one solve
// command is one job of type text/plain. Its writes are held until Finish, which submits the
// whole job, so that a job thrown away with Drop never reaches the spooler and no sheet comes
// out. A job that cannot be created, written or completed is a device write fault
// (160) at Finish.
//
// The spooler's library is loaded at the first Status; where it cannot be loaded, the printer is
// not ready. Every call to the spooler gives up after 3 s: a spooler that takes the connection
// and never answers makes the printer not ready, or the job a device failure. The hand-over of
// one job gives up after 10 s in all, and a job whose call ran out of time has failed, whatever
// that call answered.
class CupsPrinter final : public Printer {
 public:
  CupsPrinter();
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  std::uint8_t Status() override;
  int Write(std::string_view text) override;
  int Finish() override;
  void Drop() override;

 private:
  bool Connect(std::chrono::steady_clock::time_point jobDeadline);
  bool OpenJob(std::chrono::steady_clock::time_point jobDeadline);
  void DropJob(bool cancel);

  std::string held_;                      // the job's text so far, as the spooler takes it
  std::unique_ptr<CupsSession> session_;  // from the first Status on
};

}  // namespace merko
