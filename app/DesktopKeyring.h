#pragma once

#include "app/SecretServiceClient.h"
#include "core/SecretStore.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace app {

// The secrets in the session's Secret Service (GNOME Keyring, KWallet), in the entries that earlier
// versions kept there through QtKeychain. Callers on any thread wait at most the time-out for an operation
// and run no event loop meanwhile; one that brings up the keyring's password dialog waits for the person up
// to the prompt time (the program's start reads the keyring before any window shows). A keyring that lets
// one call time out, or whose dialog nobody answers, is not asked again, and the settings keep their
// secrets themselves. One per process.
class DesktopKeyring : public core::SecretStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{3000};
    static constexpr std::chrono::milliseconds defaultPromptTime{60000};

    explicit DesktopKeyring(std::chrono::milliseconds timeout = defaultTimeout,
                            std::chrono::milliseconds promptTime = defaultPromptTime);
    ~DesktopKeyring() override;
    DesktopKeyring(const DesktopKeyring&) = delete;
    DesktopKeyring& operator=(const DesktopKeyring&) = delete;

    [[nodiscard]] std::optional<std::string> read(const std::string& name) override;
    [[nodiscard]] bool write(const std::string& name, const std::string& secret) override;

    // Asks for an entry: the error text when no Secret Service answered, nothing when one did.
    [[nodiscard]] std::optional<std::string> probe();

private:
    struct outcome {
        bool answered = false;
        std::string secret;
        std::string error;
    };
    enum class operation { read, write, remove };

    [[nodiscard]] outcome run(operation kind, const std::string& name, const std::string& secret);

    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds promptTime_;
    std::mutex lock_;
    SecretServiceClient service_;
    bool silent_ = false; // a call timed out
    std::map<std::string, std::string> known_;
};

// The desktop's keyring when a Secret Service answers on the session bus, otherwise none (the settings
// file keeps the secrets); the log says which.
[[nodiscard]] std::shared_ptr<core::SecretStore>
chooseSecretStore(std::chrono::milliseconds timeout = DesktopKeyring::defaultTimeout);

} // namespace app
