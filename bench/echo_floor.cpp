// The floor for key-to-screen latency: every byte that comes in goes straight back out, with no
// screen to keep. Its terminal is put in raw mode first, so that the line discipline neither
// echoes nor waits for a line; "ready" says when that is done.

#include <termios.h>
#include <unistd.h>

#include <cerrno>

int main() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  const char ready[] = "ready";
  if (write(STDOUT_FILENO, ready, sizeof ready - 1) < 0) return 1;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    ssize_t done = 0;
    while (done < n) {
      ssize_t w = write(STDOUT_FILENO, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return 1;
      }
      done += w;
    }
  }
}
