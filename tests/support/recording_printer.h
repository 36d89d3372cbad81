#pragma once
// A printer for the tests: ready unless told otherwise, it keeps what it is given and counts
// what it is asked.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer.h"

namespace merko::testing {

// Ready unless told otherwise; keeps every write of the open job and every finished job, and
// forgets a job thrown away.
class RecordingPrinter final : public Printer {
 public:
  std::uint8_t StatusByte = kPrinterReady;
  int FailAtWrite = 0;  // the 1-based write that fails with FailCode; 0: none fails
  int FailCode = 160;
  int FinishCode = 0;

  std::vector<std::string> Writes;  // every write of the open job, as given (CP437)
  std::string Job;                  // the open job's text
  std::vector<std::string> Jobs;    // finished jobs
  int StatusCalls = 0;
  int FinishCalls = 0;
  int DropCalls = 0;

  std::uint8_t Status() override {
    ++StatusCalls;
    return StatusByte;
  }
  int Write(std::string_view text) override {
    ++writeCount_;
    if (writeCount_ == FailAtWrite) return FailCode;
    Writes.emplace_back(text);
    Job += text;
    return 0;
  }
  int Finish() override {
    ++FinishCalls;
    if (!Writes.empty()) Jobs.push_back(Job);
    Writes.clear();
    Job.clear();
    return FinishCode;
  }
  void Drop() override {
    ++DropCalls;
    Writes.clear();
    Job.clear();
  }

 private:
  int writeCount_ = 0;
};

}  // namespace merko::testing
