#pragma once

#include "core/SecretStore.h"

#include <QObject>
#include <QThread>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace app {

// The secrets in the session's Secret Service (GNOME Keyring, KWallet) through QtKeychain. Its jobs run
// on a thread of its own, so callers on any thread, the UI's included, wait at most the time-out; a
// keyring that lets one call time out is not asked again, and the settings keep their secrets themselves.
// One per process: libsecret stays bound to the thread that first used it.
class DesktopKeyring : public core::SecretStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{3000};

    explicit DesktopKeyring(std::chrono::milliseconds timeout = defaultTimeout);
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
    QThread thread_;
    QObject* context_; // lives on thread_, parent of the jobs under way
    std::mutex lock_;
    bool silent_ = false; // a call timed out
    std::map<std::string, std::string> known_;
};

// The desktop's keyring when a Secret Service answers on the session bus, otherwise none (the settings
// file keeps the secrets); the log says which.
[[nodiscard]] std::shared_ptr<core::SecretStore>
chooseSecretStore(std::chrono::milliseconds timeout = DesktopKeyring::defaultTimeout);

} // namespace app
