#pragma once
// Shared pieces of the solver tests: systems written as rows of numbers, and a printer that
// records what it is given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/output_channel.h"
#include "numeric/matrix.h"

namespace merko::testing {

// Rows 1..n of the augmented matrix, each row n coefficients and the right-hand side; every
// other element is zero.
inline Matrix SystemOf(const std::vector<std::vector<long double>>& rows) {
  Matrix m{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) m[i + 1][j + 1] = ToReal6(rows[i][j]);
  }
  return m;
}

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
