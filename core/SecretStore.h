#pragma once

#include <optional>
#include <string>

namespace core {

// A store for the login's secrets outside the settings file, such as the desktop's keyring. Its calls may
// come from any thread and each ends within a bounded time.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret kept under the name, empty when there is none; nothing when the store did not answer.
    [[nodiscard]] virtual std::optional<std::string> read(const std::string& name) = 0;
    // Keeps the secret under the name, an empty one removes it; false when the store did not take it.
    [[nodiscard]] virtual bool write(const std::string& name, const std::string& secret) = 0;
};

} // namespace core
