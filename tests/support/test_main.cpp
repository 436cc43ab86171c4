#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <cstdlib>

// Every test process gets a throwaway home, so no test touches the real user's files.
int main(int argc, char** argv) {
    testing_support::temp_dir home;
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
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
