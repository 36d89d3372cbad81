#include "store/kernel_file_systems.h"

#include <linux/magic.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace merko {
namespace {

// The magic numbers statfs reports for them. Those the kernel's header does not export are its
// own values for configfs, fusectl, mqueue and rpc_pipefs.
constexpr std::array<std::uint32_t, 20> kKernelFileSystems = {
    PROC_SUPER_MAGIC,    SYSFS_MAGIC,   DEBUGFS_MAGIC,         TRACEFS_MAGIC,
    SECURITYFS_MAGIC,    SELINUX_MAGIC, SMACK_MAGIC,           CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC,  PSTOREFS_MAGIC,        EFIVARFS_MAGIC,
    BINFMTFS_MAGIC,      NSFS_MAGIC,    USBDEVICE_SUPER_MAGIC, DEVPTS_SUPER_MAGIC,
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x67596969,  // rpc_pipefs
};

}  // namespace

bool IsKernelFileSystem(const struct statfs& info) {
  // The magic numbers are 32 bits wide; the field is a signed long that may carry them extended.
  const auto type = static_cast<std::uint32_t>(info.f_type);
  return std::find(kKernelFileSystems.begin(), kKernelFileSystems.end(), type) !=
         kKernelFileSystems.end();
}

}  // namespace merko
