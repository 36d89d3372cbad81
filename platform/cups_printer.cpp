#include "platform/cups_printer.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "console/cp437.h"
#include "console/io_error.h"
#include "platform/cups_library.h"

namespace merko {

// The library, and the connection of the question or the job under way with the deadline of its
// current call.
struct CupsSession {
  CupsLibrary Cups;
  http_t* Http = nullptr;
  std::chrono::steady_clock::time_point Deadline;
  // The end of the whole hand-over of the job under way; none outside a job.
  std::chrono::steady_clock::time_point JobDeadline = std::chrono::steady_clock::time_point::max();
  bool TimedOut = false;
  cups_dest_t* Dest = nullptr;
  cups_dinfo_t* Info = nullptr;
  int JobId = 0;
};

namespace {

constexpr const char* kJobTitle = "MERKO";
// The longest one call waits for the spooler. The library's own limit is a minute.
constexpr std::chrono::milliseconds kCallLimit{3000};
// The longest the hand-over of one job takes, all its calls together: a spooler that answers
// each call just in time must not hold the screen for longer.
constexpr std::chrono::milliseconds kJobLimit{10000};
// How often a wait on the spooler looks at the clock, in seconds.
constexpr double kWaitSlice = 0.25;

void StartCall(CupsSession& session) {
  session.Deadline = std::min(std::chrono::steady_clock::now() + kCallLimit, session.JobDeadline);
  session.TimedOut = false;
}

// The library asks after each slice of silence whether to wait on: until the call's deadline.
int StillWaiting(http_t* /*http*/, void* data) {
  auto& session = *static_cast<CupsSession*>(data);
  session.TimedOut = std::chrono::steady_clock::now() >= session.Deadline;
  return session.TimedOut ? 0 : 1;
}

bool Ready(const CupsLibrary& cups, const cups_dest_t& dest) {
  const char* state = cups.GetOption("printer-state", dest.num_options, dest.options);
  const char* accepting =
      cups.GetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
  if (state == nullptr || accepting == nullptr) return false;
  const bool idleOrProcessing = std::strcmp(state, "3") == 0 || std::strcmp(state, "4") == 0;
  return idleOrProcessing && std::strcmp(accepting, "true") == 0;
}

}  // namespace

CupsPrinter::CupsPrinter() = default;

CupsPrinter::~CupsPrinter() { (void)Finish(); }

// Loads the library when it is not loaded yet, and connects to the spooler: the connection and
// the first call on it share one deadline, within that of the job when there is one.
bool CupsPrinter::Connect(std::chrono::steady_clock::time_point jobDeadline) {
  if (session_ == nullptr) {
    std::optional<CupsLibrary> cups = LoadCupsLibrary();
    if (!cups) return false;
    session_ = std::make_unique<CupsSession>();
    session_->Cups = *cups;
  }
  CupsSession& s = *session_;
  s.JobDeadline = jobDeadline;
  StartCall(s);
  const auto connectLimit = std::chrono::duration_cast<std::chrono::milliseconds>(
      s.Deadline - std::chrono::steady_clock::now());
  if (connectLimit.count() <= 0) return false;
  s.Http = s.Cups.Connect(s.Cups.Server(), s.Cups.Port(), nullptr, AF_UNSPEC, s.Cups.Encryption(),
                          1, static_cast<int>(connectLimit.count()), nullptr);
  if (s.Http == nullptr) return false;
  s.Cups.SetTimeout(s.Http, kWaitSlice, &StillWaiting, &s);
  return true;
}

std::uint8_t CupsPrinter::Status() {
  if (!Connect(std::chrono::steady_clock::time_point::max())) return 0;
  CupsSession& s = *session_;
  cups_dest_t* dest = s.Cups.GetNamedDest(s.Http, nullptr, nullptr);
  s.Cups.Close(s.Http);
  s.Http = nullptr;
  if (dest == nullptr) return 0;
  const bool ready = Ready(s.Cups, *dest);
  s.Cups.FreeDests(1, dest);
  return ready ? kPrinterReady : 0;
}

// Every call of a job that ran out of time has failed, whatever it answered: the spooler may have
// taken part of the job and never got the rest.
bool CupsPrinter::OpenJob(std::chrono::steady_clock::time_point jobDeadline) {
  if (!Connect(jobDeadline)) return false;
  CupsSession& s = *session_;
  s.Dest = s.Cups.GetNamedDest(s.Http, nullptr, nullptr);
  if (s.Dest == nullptr || s.TimedOut) {
    DropJob(false);
    return false;
  }
  StartCall(s);
  s.Info = s.Cups.CopyDestInfo(s.Http, s.Dest);
  if (s.Info == nullptr || s.TimedOut) {
    DropJob(false);
    return false;
  }
  int jobId = 0;
  StartCall(s);
  if (s.Cups.CreateDestJob(s.Http, s.Dest, s.Info, &jobId, kJobTitle, 0, nullptr) >
          IPP_STATUS_OK_CONFLICTING ||
      jobId <= 0 || s.TimedOut) {
    DropJob(false);
    return false;
  }
  s.JobId = jobId;
  StartCall(s);
  if (s.Cups.StartDestDocument(s.Http, s.Dest, s.Info, s.JobId, kJobTitle, CUPS_FORMAT_TEXT, 0,
                               nullptr, 1) != HTTP_STATUS_CONTINUE ||
      s.TimedOut) {
    DropJob(true);
    return false;
  }
  return true;
}

void CupsPrinter::DropJob(bool cancel) {
  CupsSession& s = *session_;
  // A spooler that has stopped answering is not asked once more.
  if (cancel && s.JobId > 0 && !s.TimedOut) {
    StartCall(s);
    (void)s.Cups.CancelDestJob(s.Http, s.Dest, s.JobId);
  }
  if (s.Info != nullptr) s.Cups.FreeDestInfo(s.Info);
  if (s.Dest != nullptr) s.Cups.FreeDests(1, s.Dest);
  if (s.Http != nullptr) s.Cups.Close(s.Http);
  s.Info = nullptr;
  s.Dest = nullptr;
  s.Http = nullptr;
  s.JobId = 0;
  s.JobDeadline = std::chrono::steady_clock::time_point::max();
}

int CupsPrinter::Write(std::string_view text) {
  held_ += PrintableText(text);
  return 0;
}

int CupsPrinter::Finish() {
  if (held_.empty()) return 0;
  const std::string text = std::move(held_);
  held_.clear();
  if (!OpenJob(std::chrono::steady_clock::now() + kJobLimit)) return DeviceWriteFault;
  CupsSession& s = *session_;
  StartCall(s);
  if (s.Cups.WriteRequestData(s.Http, text.data(), text.size()) != HTTP_STATUS_CONTINUE ||
      s.TimedOut) {
    DropJob(true);
    return DeviceWriteFault;
  }
  StartCall(s);
  const ipp_status_t status = s.Cups.FinishDestDocument(s.Http, s.Dest, s.Info);
  const bool failed = status > IPP_STATUS_OK_CONFLICTING || s.TimedOut;
  DropJob(false);
  return failed ? DeviceWriteFault : 0;
}

void CupsPrinter::Drop() { held_.clear(); }

}  // namespace merko
