#include "platform/num_lock.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace merko {
namespace {

// The Linux virtual console whose Num Lock start-up switched on, -1 when it switched none on.
int numLockConsole = -1;

}  // namespace

void SwitchNumLock(bool on) {
  if (numLockConsole < 0) return;
  char flags = 0;
  if (ioctl(numLockConsole, KDGKBLED, &flags) != 0) return;
  const auto bits = static_cast<unsigned char>(flags);
  // The kernel takes the flags as an unsigned long by value.
  const unsigned long changed = on ? bits | K_NUMLOCK : bits & ~static_cast<unsigned>(K_NUMLOCK);
  ioctl(numLockConsole, KDSKBLED, changed);
}

void EnableConsoleNumLock() {
  if (numLockConsole >= 0) {
    SwitchNumLock(true);
    return;
  }
  // A Num Lock that is on already has nothing to be put back.
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  char flags = 0;
  if (ioctl(fd, KDGKBLED, &flags) != 0 || (flags & K_NUMLOCK) != 0) {
    close(fd);
    return;
  }
  numLockConsole = fd;
  SwitchNumLock(true);
}

}  // namespace merko
