#pragma once

#include "tests/support/temp_dir.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace testing_support {

// A small tmpfs mounted on a fresh folder, for a disk that fills up; unmounted on destruction, also when
// the test failed. Mounting needs root and a system that lets it mount: mounted() says whether it worked
// and error() why not.
class tmpfs_mount {
public:
    explicit tmpfs_mount(size_t bytes);
    ~tmpfs_mount();
    tmpfs_mount(const tmpfs_mount&) = delete;
    tmpfs_mount& operator=(const tmpfs_mount&) = delete;

    [[nodiscard]] bool mounted() const { return mounted_; }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::filesystem::path& path() const { return folder_.path(); }

private:
    temp_dir folder_;
    bool mounted_ = false;
    std::string error_;
};

} // namespace testing_support
