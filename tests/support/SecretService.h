#pragma once

#include "tests/support/temp_dir.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace testing_support {

// A real Secret Service for one test: gnome-keyring-daemon on the session bus the test has set up
// (DBusSession), with its keyrings in a throwaway folder. Killed and reaped on destruction.
class SecretService {
public:
    // The login keyring, unlocked and behind the alias "default", or a first start's none at all.
    enum class keyrings { login, none };
    using attributes = std::vector<std::pair<std::string, std::string>>;

    explicit SecretService(keyrings start = keyrings::login);
    ~SecretService();
    SecretService(const SecretService&) = delete;
    SecretService& operator=(const SecretService&) = delete;

    // Whether a Secret Service owns its name on the session bus.
    [[nodiscard]] static bool onBus();
    // The secret of the entry with these attributes as secret-tool, an independent reader, finds it;
    // nothing when there is none.
    [[nodiscard]] static std::optional<std::string> lookup(const std::string& service,
                                                           const std::string& user);
    // Stores an entry as secret-tool does, with exactly these attributes.
    static void store(const std::string& label, const attributes& entry, const std::string& secret);
    // How many entries, locked or not, have these attributes.
    [[nodiscard]] static long count(const attributes& match);
    // Locks the collection behind the alias "default"; reading from it then needs a prompt.
    static void lockDefault();
    // Whether the desktop's password dialog (the prompter the daemon asks) owns its name on the bus.
    [[nodiscard]] static bool prompterOnBus();

private:
    temp_dir folder_;
    pid_t daemon_ = -1;
};

} // namespace testing_support
