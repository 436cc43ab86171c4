#include "app/DesktopKeyring.h"

#include "core/SettingsKeys.h"
#include "runtime/log.h"

namespace app {
namespace {

// The entries as QtKeychain's libsecret backend kept them: the service name as server and label, the
// settings key as user, text marked as plain, and the schema name that libsecret stores beside them.
const std::string serviceName = "varnolt";

SecretServiceClient::attributes entryOf(const std::string& name) {
    return {{"user", name}, {"server", serviceName}};
}

SecretServiceClient::attributes textEntryOf(const std::string& name) {
    SecretServiceClient::attributes attributes = entryOf(name);
    attributes.emplace("type", "plaintext");
    return attributes;
}

SecretServiceClient::attributes storedEntryOf(const std::string& name) {
    SecretServiceClient::attributes attributes = textEntryOf(name);
    attributes.emplace("xdg:schema", "org.qt.keychain");
    return attributes;
}

} // namespace

DesktopKeyring::DesktopKeyring(std::chrono::milliseconds timeout, std::chrono::milliseconds promptTime)
    : timeout_(timeout), promptTime_(promptTime), service_(promptTime) {}

DesktopKeyring::~DesktopKeyring() = default;

DesktopKeyring::outcome DesktopKeyring::run(operation kind, const std::string& name,
                                            const std::string& secret) {
    if (silent_)
        return {};
    const auto deadline = SecretServiceClient::clock::now() + timeout_;
    outcome result;
    try {
        if (kind == operation::read)
            result.secret = service_.find(textEntryOf(name), deadline).value_or("");
        else if (kind == operation::write)
            service_.store(serviceName, storedEntryOf(name), secret, deadline);
        else
            service_.remove(entryOf(name), deadline);
        result.answered = true;
    } catch (const SecretServiceClient::unanswered_prompt&) {
        silent_ = true;
        runtime::logError(
            "DesktopKeyring: nobody answered the keyring's password dialog within %lld s; "
            "passwords and tokens stay in the settings file",
            static_cast<long long>(std::chrono::ceil<std::chrono::seconds>(promptTime_).count()));
        return {.answered = false, .secret = {}, .error = "the password dialog was not answered"};
    } catch (const SecretServiceClient::no_answer&) {
        silent_ = true;
        runtime::logError(
            "DesktopKeyring: the Secret Service did not answer within %lld ms; passwords and tokens "
            "stay in the settings file",
            static_cast<long long>(timeout_.count()));
        return {.answered = false, .secret = {}, .error = "no answer in time"};
    } catch (const std::exception& error) {
        result.error = error.what();
        runtime::logError("DesktopKeyring: [%s] %s: %s", core::settings_keys::loginSection, name.c_str(),
                          result.error.c_str());
    }
    return result;
}

std::optional<std::string> DesktopKeyring::read(const std::string& name) {
    std::scoped_lock lock(lock_);
    if (const auto found = known_.find(name); found != known_.end())
        return found->second;
    const outcome result = run(operation::read, name, {});
    if (!result.answered)
        return std::nullopt;
    known_[name] = result.secret;
    return result.secret;
}

bool DesktopKeyring::write(const std::string& name, const std::string& secret) {
    std::scoped_lock lock(lock_);
    if (const auto found = known_.find(name); found != known_.end() && found->second == secret)
        return true;
    if (!run(secret.empty() ? operation::remove : operation::write, name, secret).answered)
        return false;
    known_[name] = secret;
    return true;
}

std::optional<std::string> DesktopKeyring::probe() {
    std::scoped_lock lock(lock_);
    outcome result = run(operation::read, core::settings_keys::password, {});
    if (!result.answered)
        return result.error.empty() ? std::string("no answer") : result.error;
    known_[core::settings_keys::password] = result.secret;
    return std::nullopt;
}

std::shared_ptr<core::SecretStore> chooseSecretStore(std::chrono::milliseconds timeout) {
    auto keyring = std::make_shared<DesktopKeyring>(timeout);
    if (const std::optional<std::string> failure = keyring->probe()) {
        runtime::logInfo("Passwords and tokens are kept in varnolt.ini, protected by varnolt.key: no Secret "
                         "Service answered on the session bus (%s)",
                         failure->c_str());
        return nullptr;
    }
    runtime::logInfo("Passwords and tokens are kept in the desktop's keyring (Secret Service)");
    return keyring;
}

} // namespace app
