#pragma once

#include "tests/support/temp_dir.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace testing_support {

// A real Secret Service for one test: gnome-keyring-daemon, unlocked, on the session bus the test has set
// up (DBusSession), with its keyrings in a throwaway folder. Killed and reaped on destruction.
class SecretService {
public:
    SecretService();
    ~SecretService();
    SecretService(const SecretService&) = delete;
    SecretService& operator=(const SecretService&) = delete;

    // Whether a Secret Service owns its name on the session bus.
    [[nodiscard]] static bool onBus();
    // The secret of the entry with these attributes as secret-tool, an independent reader, finds it;
    // nothing when there is none.
    [[nodiscard]] static std::optional<std::string> lookup(const std::string& service,
                                                           const std::string& user);

private:
    temp_dir folder_;
    pid_t daemon_ = -1;
};

} // namespace testing_support
