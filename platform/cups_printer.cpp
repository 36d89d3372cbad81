#include "platform/cups_printer.h"

#include <cups/cups.h>

#include <cstring>
#include <utility>

#include "console/io_error.h"
#include "console/printable_text.h"

namespace merko {
namespace {

constexpr const char* kJobTitle = "MERKO";

bool Ready(const cups_dest_t& dest) {
  const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
  const char* accepting =
      cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
  if (state == nullptr || accepting == nullptr) return false;
  const bool idleOrProcessing = std::strcmp(state, "3") == 0 || std::strcmp(state, "4") == 0;
  return idleOrProcessing && std::strcmp(accepting, "true") == 0;
}

}  // namespace

CupsPrinter::~CupsPrinter() { (void)Finish(); }

std::uint8_t CupsPrinter::Status() {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest == nullptr) return 0;
  const bool ready = Ready(*dest);
  cupsFreeDests(1, dest);
  return ready ? kPrinterReady : 0;
}

bool CupsPrinter::OpenJob() {
  dest_ = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest_ == nullptr) return false;
  info_ = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_);
  if (info_ == nullptr) {
    DropJob(false);
    return false;
  }
  int jobId = 0;
  if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest_, info_, &jobId, kJobTitle, 0, nullptr) >
          IPP_STATUS_OK_CONFLICTING ||
      jobId <= 0) {
    DropJob(false);
    return false;
  }
  jobId_ = jobId;
  if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest_, info_, jobId_, kJobTitle, CUPS_FORMAT_TEXT, 0,
                            nullptr, 1) != HTTP_STATUS_CONTINUE) {
    DropJob(true);
    return false;
  }
  return true;
}

void CupsPrinter::DropJob(bool cancel) {
  if (cancel && jobId_ > 0) (void)cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest_, jobId_);
  if (info_ != nullptr) cupsFreeDestInfo(info_);
  if (dest_ != nullptr) cupsFreeDests(1, dest_);
  info_ = nullptr;
  dest_ = nullptr;
  jobId_ = 0;
}

int CupsPrinter::Write(std::string_view text) {
  held_ += PrintableText(text);
  return 0;
}

int CupsPrinter::Finish() {
  if (held_.empty()) return 0;
  const std::string text = std::move(held_);
  held_.clear();
  if (!OpenJob()) return DeviceWriteFault;
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, text.data(), text.size()) != HTTP_STATUS_CONTINUE) {
    DropJob(true);
    return DeviceWriteFault;
  }
  const ipp_status_t status = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest_, info_);
  DropJob(false);
  return status > IPP_STATUS_OK_CONFLICTING ? DeviceWriteFault : 0;
}

void CupsPrinter::Drop() { held_.clear(); }

}  // namespace merko
