/*
 * Runs a program on a pseudo-terminal and passes bytes to and from it through the master end.
 * Start must succeed before Write and Read have a descriptor to use. Stop ends the child, reaps it
 * and closes the master, resetting both members so that the destructor may call it again.
 */
#include "bench/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace merko::bench {

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

PtyProcess::~PtyProcess() { Stop(); }

bool PtyProcess::Start(const std::vector<std::string>& argv, const std::string& directory,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Taken before the fork, so times measured from it include process creation and exec.
  startNs_ = NowNs();
  pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    // _exit leaves alone the exit handlers and stdio buffers copied from the parent.
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("HOME", directory.c_str(), 1);
    // Set last, so a caller's value replaces the defaults above.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execv(args[0], args.data());
    _exit(127);
  }
  pid_ = pid;
  // Other sessions started later must not inherit this master and keep the terminal alive.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  return true;
}

void PtyProcess::Write(std::string_view bytes) const {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

int PtyProcess::Read(std::string& out, int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  int ready = poll(&p, 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  char buffer[65536];
  ssize_t n = read(master_, buffer, sizeof buffer);
  // On Linux, reading a master whose other end is fully closed fails with EIO, which becomes -1
  // here just as end of file does.
  if (n < 0) return errno == EINTR || errno == EAGAIN ? 0 : -1;
  if (n == 0) return -1;
  out.append(buffer, static_cast<std::size_t>(n));
  return static_cast<int>(n);
}

void PtyProcess::Drain(std::string& out, int quietMs) {
  while (Read(out, quietMs) > 0) {
  }
}

void PtyProcess::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Up to 200 rounds, each waiting at most 5 ms, give the program about one second to end before
    // SIGKILL.
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      // Output the program writes while it ends must not block it.
      std::string ignored;
      Read(ignored, 5);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  if (master_ >= 0) {
    close(master_);
    master_ = -1;
  }
}

}  // namespace merko::bench
