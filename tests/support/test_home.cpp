#include "tests/support/test_home.h"

#include <cstdlib>

namespace testing_support {

void useTestHome(const temp_dir& home) {
    const auto set = [&](const char* name, const std::filesystem::path& path) {
        std::filesystem::create_directories(path);
        ::setenv(name, path.c_str(), 1);
    };
    set("HOME", home.path());
    set("XDG_CONFIG_HOME", home / ".config");
    set("XDG_DATA_HOME", home / ".local/share");
    set("XDG_CACHE_HOME", home / ".cache");
    set("XDG_RUNTIME_DIR", home / "runtime");
    set("TMPDIR", home / "tmp");
    ::unsetenv("XDG_DOCUMENTS_DIR");
}

} // namespace testing_support
