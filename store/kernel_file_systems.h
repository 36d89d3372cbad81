#pragma once
// The kernel's pseudo file systems: procfs, sysfs and the like, whose files are the kernel's own
// settings and views rather than stored data. The kernel reports such a file as a regular one, yet
// bytes written into it change the running system: a task file is never one of them.

#include <sys/vfs.h>

namespace merko {

// True when `info` (from statfs or fstatfs) describes one of the kernel's pseudo file systems.
[[nodiscard]] bool IsKernelFileSystem(const struct statfs& info);

}  // namespace merko
