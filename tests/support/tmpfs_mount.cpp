#include "tests/support/tmpfs_mount.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace testing_support {

tmpfs_mount::tmpfs_mount(size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted_ =
        ::mount("varnolt-test", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_)
        error_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
}

tmpfs_mount::~tmpfs_mount() {
    // Detached, so that a file still open elsewhere cannot keep the folder from being removed.
    if (mounted_)
        ::umount2(folder_.path().c_str(), MNT_DETACH);
}

} // namespace testing_support
