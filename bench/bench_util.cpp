/*
 * Gives benchmarks a temporary directory, summary figures for samples, and process and machine
 * facts read from the system. The process figures come from two levels: CPU time and context
 * switches are summed over the entries of the task directory, while memory is read once from the
 * process's own status. A file or field that cannot be read counts as 0, so only a task directory
 * that does not open makes a sample fail.
 */
#include "bench/bench_util.h"

#include <dirent.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

namespace merko::bench {

ScratchDirectory::ScratchDirectory(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp replaces the X's in place, hence the writable, null-terminated buffer. On failure
  // path_ stays empty, and the destructor then removes nothing.
  if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

ScratchDirectory::~ScratchDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

double Percentile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // Ranks count from 1: share 0.5 of 5 samples gives ceil(2.5) = 3, so samples[2]. The clamp lifts
  // share 0 to the first sample.
  auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(samples.size())));
  rank = std::clamp<std::size_t>(rank, 1, samples.size());
  return samples[rank - 1];
}

double Mean(const std::vector<double>& samples) {
  if (samples.empty()) return 0;
  return std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

namespace {

std::int64_t StatusField(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Matching only at the line's start, colon included, keeps the voluntary count from picking up
    // the nonvoluntary line. strtoll skips the blanks before the number and stops at a unit such
    // as kB.
    if (line.rfind(name + ":", 0) == 0) {
      return std::strtoll(line.c_str() + name.size() + 1, nullptr, 10);
    }
  }
  return 0;
}

}  // namespace

bool SampleProcess(pid_t pid, ProcSample& sample) {
  sample = {};
  std::string base = "/proc/" + std::to_string(pid);
  DIR* tasks = opendir((base + "/task").c_str());
  if (tasks == nullptr) return false;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::string task = base + "/task/" + entry->d_name;
    std::ifstream schedstat(task + "/schedstat");
    std::int64_t onCpu = 0;
    schedstat >> onCpu;
    sample.CpuNs += onCpu;
    std::ifstream statFile(task + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses and may hold blanks.
    std::size_t close = stat.rfind(')');
    if (close != std::string::npos) {
      // Two past the parenthesis is field 3, so counting starts there; 14 and 15 are user and
      // system time.
      std::istringstream fields(stat.substr(close + 2));
      std::string field;
      for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) sample.CpuTicks += std::strtoll(field.c_str(), nullptr, 10);
      }
    }
    sample.Voluntary += StatusField(task + "/status", "voluntary_ctxt_switches");
    sample.Involuntary += StatusField(task + "/status", "nonvoluntary_ctxt_switches");
  }
  closedir(tasks);
  sample.PeakKb = StatusField(base + "/status", "VmHWM");
  sample.ResidentKb = StatusField(base + "/status", "VmRSS");
  return true;
}

long TicksPerSecond() { return sysconf(_SC_CLK_TCK); }

std::string MachineLine() {
  std::string model = "unknown CPU";
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  utsname name{};
  uname(&name);
  std::ostringstream out;
  out << model << ", " << std::thread::hardware_concurrency() << " CPUs, " << name.sysname << " "
      << name.release;
  return out.str();
}

}  // namespace merko::bench
