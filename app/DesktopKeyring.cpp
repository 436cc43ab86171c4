#include "app/DesktopKeyring.h"

#include "core/SettingsKeys.h"
#include "runtime/log.h"

#include <qt6keychain/keychain.h>

#include <future>

namespace app {
namespace {

// The keyring's entries carry this service name and the settings key as their user.
const QString serviceName = QStringLiteral("varnolt");

QKeychain::Job* newJob(bool reading, bool removing, const std::string& secret, QObject* parent) {
    if (reading)
        return new QKeychain::ReadPasswordJob(serviceName, parent);
    if (removing)
        return new QKeychain::DeletePasswordJob(serviceName, parent);
    auto* job = new QKeychain::WritePasswordJob(serviceName, parent);
    job->setTextData(QString::fromStdString(secret));
    return job;
}

} // namespace

DesktopKeyring::DesktopKeyring(std::chrono::milliseconds timeout) : timeout_(timeout), context_(new QObject) {
    thread_.setObjectName(QStringLiteral("keyring"));
    context_->moveToThread(&thread_);
    thread_.start();
}

DesktopKeyring::~DesktopKeyring() {
    // Jobs still waiting for a silent keyring go with their parent, on the thread they belong to.
    QMetaObject::invokeMethod(
        context_, [context = context_] { delete context; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

DesktopKeyring::outcome DesktopKeyring::run(operation kind, const std::string& name,
                                            const std::string& secret) {
    if (silent_)
        return {};
    // Shared with the job, which may finish after the caller stopped waiting.
    auto promise = std::make_shared<std::promise<outcome>>();
    std::future<outcome> answer = promise->get_future();
    QMetaObject::invokeMethod(context_, [context = context_, kind, name, secret, promise] {
        QKeychain::Job* job = newJob(kind == operation::read, kind == operation::remove, secret, context);
        job->setKey(QString::fromStdString(name));
        QObject::connect(job, &QKeychain::Job::finished, [promise](QKeychain::Job* done) {
            outcome result;
            result.answered =
                done->error() == QKeychain::NoError || done->error() == QKeychain::EntryNotFound;
            if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done); reader && result.answered)
                result.secret = reader->textData().toStdString();
            else if (!result.answered)
                result.error = done->errorString().toStdString();
            promise->set_value(std::move(result));
        });
        job->start();
    });
    if (answer.wait_for(timeout_) != std::future_status::ready) {
        silent_ = true;
        runtime::logError(
            "DesktopKeyring: the Secret Service did not answer within %lld ms; passwords and tokens "
            "stay in the settings file",
            static_cast<long long>(timeout_.count()));
        return {.answered = false, .secret = {}, .error = "no answer in time"};
    }
    outcome result = answer.get();
    if (!result.answered)
        runtime::logError("DesktopKeyring: [%s] %s: %s", core::settings_keys::loginSection, name.c_str(),
                          result.error.c_str());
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
