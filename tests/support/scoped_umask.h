#pragma once

#include <filesystem>
#include <sys/stat.h>

namespace testing_support {

// Sets the file-creation mask for a scope, so tests of file modes do not depend on the caller's mask.
class scoped_umask {
public:
    explicit scoped_umask(mode_t mask) : previous_(::umask(mask)) {}
    ~scoped_umask() { ::umask(previous_); }
    scoped_umask(const scoped_umask&) = delete;
    scoped_umask& operator=(const scoped_umask&) = delete;

private:
    mode_t previous_;
};

// The permission bits of a file or folder as they are on disk; 0 when it cannot be examined.
[[nodiscard]] inline mode_t modeOnDisk(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace testing_support
