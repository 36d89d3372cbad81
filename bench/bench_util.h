#pragma once
// Small pieces the benchmark programs share: a scratch directory, order statistics, and what
// /proc tells about a running process.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace merko::bench {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it at the end.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const char* prefix);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The value below which the given share of the samples lies (nearest rank); 0 for no samples.
[[nodiscard]] double Percentile(std::vector<double> samples, double share);
[[nodiscard]] double Mean(const std::vector<double>& samples);

struct ProcSample {
  std::int64_t CpuNs = 0;        // time on a CPU, from schedstat (nanoseconds)
  std::int64_t CpuTicks = 0;     // utime + stime from stat (clock ticks)
  std::int64_t Voluntary = 0;    // voluntary context switches: each time it went to sleep
  std::int64_t Involuntary = 0;  // preemptions
  std::int64_t PeakKb = 0;       // VmHWM: the largest resident set so far
  std::int64_t ResidentKb = 0;   // VmRSS
};

// Reads the figures of a running process (all threads together); false when it has gone.
bool SampleProcess(pid_t pid, ProcSample& sample);

// The number of clock ticks a second (for CpuTicks).
[[nodiscard]] long TicksPerSecond();

// The machine in one line: CPU model, CPU count, kernel.
[[nodiscard]] std::string MachineLine();

}  // namespace merko::bench
