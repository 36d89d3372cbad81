#pragma once
// A program in a pseudo-terminal, driven by a plain read loop: bytes written to it as keys, its
// output read as it comes, with the time each read returned. Nothing interprets the output here;
// that is what TerminalMirror is for, and it is kept out of the timed path.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merko::bench {

// Monotonic time in nanoseconds.
[[nodiscard]] std::int64_t NowNs();

class PtyProcess {
 public:
  PtyProcess() = default;
  ~PtyProcess();  // kills a program still running and reaps it
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Starts argv[0] (a path) in `directory` on an 80 x 25 pseudo-terminal with TERM=xterm-256color
  // and a UTF-8 locale; `environment` adds or replaces variables. False when it cannot start.
  bool Start(const std::vector<std::string>& argv, const std::string& directory,
             const std::vector<std::pair<std::string, std::string>>& environment = {});
  [[nodiscard]] pid_t Pid() const { return pid_; }
  [[nodiscard]] int Master() const { return master_; }
  [[nodiscard]] std::int64_t StartNs() const { return startNs_; }

  void Write(std::string_view bytes) const;
  // Waits up to timeoutMs (-1: without end) for output and reads what is there into `out`
  // (appended); the number of bytes read, 0 on timeout, -1 when the output has closed.
  int Read(std::string& out, int timeoutMs);
  // Reads until no byte has come for quietMs; everything read is appended to `out`.
  void Drain(std::string& out, int quietMs);

  // Ends the program (SIGTERM, then SIGKILL) and reaps it.
  void Stop();

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::int64_t startNs_ = 0;
};

}  // namespace merko::bench
