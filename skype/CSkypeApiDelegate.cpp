#include "skype/CSkypeApiDelegate.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <sdbus-c++/sdbus-c++.h>

#include <future>
#include <map>
#include <string_view>

namespace skype {
namespace {

constexpr const char* skypeName = "com.Skype.API";
constexpr const char* skypePath = "/com/Skype";
constexpr const char* skypeInterface = "com.Skype.API";
constexpr const char* invokeMember = "Invoke";
constexpr const char* clientPath = "/com/Skype/Client";
constexpr const char* clientInterface = "com.Skype.API.Client";
constexpr const char* notifyMember = "Notify";
constexpr const char* busDaemonName = "org.freedesktop.DBus";
constexpr const char* busDaemonPath = "/org/freedesktop/DBus";
constexpr const char* nameLine = "NAME Varnolt";
constexpr std::string_view acceptedAnswer = "OK";
constexpr std::string_view notReadyAnswer = "CONNSTATUS OFFLINE";
constexpr std::string_view loggedOutText = "CONNSTATUS LOGGEDOUT";
// Long enough for a busy bus daemon, short enough that nothing is held up for long.
constexpr auto busDaemonTimeout = std::chrono::seconds(5);

} // namespace

struct CSkypeApiDelegate::Bus {
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
    sdbus::Slot ownerWatch;
    std::unique_ptr<sdbus::IProxy> busDaemon;
    // One per Skype window; an outgoing call lives in its proxy until answered, so they stay while the bus
    // lives. Declared last: destroying them first drops the calls still waiting.
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies;
};

CSkypeApiDelegate::CSkypeApiDelegate(ISkypeDelegateOwner& owner, ApiTransportTimings timings)
    : runtime::thread("skype delegate"), owner_(owner), timings_(timings) {
    // A delegate that failed to start has no window: nothing arrives and every send fails.
    (void)start();
}

CSkypeApiDelegate::~CSkypeApiDelegate() {
    stopRetrying();
    Disconnect();
    stop();
}

bool CSkypeApiDelegate::onInitialize() {
    try {
        openBus();
        return true;
    } catch (const std::exception& error) {
        runtime::logError("CSkypeApiDelegate::onInitialize() exception: %s", error.what());
        return false;
    }
}

void CSkypeApiDelegate::openBus() {
    auto bus = std::make_unique<Bus>();
    bus->connection = sdbus::createSessionBusConnection();
    bus->ownerWatch = bus->connection->addMatch(
        runtime::formatText("type='signal',sender='%s',path='%s',interface='%s',member='NameOwnerChanged',"
                            "arg0='%s'",
                            busDaemonName, busDaemonPath, busDaemonName, skypeName),
        [this](sdbus::Message& signal) { handleNameOwnerChanged(signal); });
    bus->busDaemon = sdbus::createProxy(*bus->connection, busDaemonName, busDaemonPath);
    bus->object = sdbus::createObject(*bus->connection, clientPath);
    bus->object->registerMethod(clientInterface, notifyMember, "s", {"line"}, "", {},
                                [this](sdbus::MethodCall call) { handleNotifyCall(std::move(call)); });
    bus->object->finishRegistration();
    std::unique_lock lifetime(busLifetime_);
    delegateThread_ = std::this_thread::get_id();
    bus_ = std::move(bus);
}

void CSkypeApiDelegate::run() {
    runtime::logInfo("CSkypeApiDelegate::run() enter");
    try {
        bus_->connection->enterEventLoop();
    } catch (const std::exception& error) {
        runtime::logError("CSkypeApiDelegate::run() exception: %s", error.what());
    }
    closeBus();
    runtime::logInfo("CSkypeApiDelegate::run() exit");
}

void CSkypeApiDelegate::closeBus() {
    std::unique_lock lifetime(busLifetime_);
    bus_.reset();
}

void CSkypeApiDelegate::requestStop() {
    runtime::thread::requestStop();
    leaveLoop();
}

void CSkypeApiDelegate::leaveLoop() {
    std::shared_lock lifetime(busLifetime_);
    if (bus_)
        bus_->connection->leaveEventLoop();
}

void CSkypeApiDelegate::Connect() {
    runtime::logInfo("CSkypeApiDelegate::Connect()");
    std::shared_lock lifetime(busLifetime_);
    if (!bus_)
        return;
    // Asked without waiting: the delegate thread itself connects when Skype appears.
    try {
        bus_->busDaemon->callMethodAsync("GetNameOwner")
            .onInterface(busDaemonName)
            .withTimeout(busDaemonTimeout)
            .withArguments(std::string(skypeName))
            .uponReplyInvoke([this](const sdbus::Error* error, const std::string& skype) {
                if (error == nullptr)
                    onOwnerFound(skype);
                else
                    runtime::logInfo("CSkypeApiDelegate::Connect() no Skype on the bus");
            });
    } catch (const sdbus::Error& error) {
        runtime::logError("CSkypeApiDelegate::Connect() exception: %s", error.what());
    }
}

void CSkypeApiDelegate::Disconnect() {
    runtime::logInfo("CSkypeApiDelegate::Disconnect()");
    leaveLoop();
}

std::string CSkypeApiDelegate::ownWindow() const {
    std::shared_lock lifetime(busLifetime_);
    return bus_ ? bus_->connection->getUniqueName() : std::string();
}

bool CSkypeApiDelegate::reaches(const std::string& window) const {
    std::lock_guard lock(skypeLock_);
    return !skype_.empty() && window == skype_;
}

void CSkypeApiDelegate::setSkype(std::string skype) {
    std::lock_guard lock(skypeLock_);
    skype_ = std::move(skype);
}

void CSkypeApiDelegate::onOwnerFound(const std::string& skype) {
    if (naming_ || (attached_ && skype == skype_))
        return;
    setSkype(skype);
    attached_ = false;
    naming_ = true;
    ledger_.clear();
    owner_.OnAttachmentStatus(skype, AttachStatus::PendingAuthorization);
    try {
        proxyFor(skype)
            .callMethodAsync(invokeMember)
            .onInterface(skypeInterface)
            .withTimeout(timings_.nameTimeout)
            .withArguments(std::string(nameLine))
            .uponReplyInvoke([this, skype](const sdbus::Error* error, const std::string& answer) {
                if (error == nullptr)
                    onNameAnswer(skype, answer);
                else
                    onNameFailed(skype, error->what());
            });
    } catch (const sdbus::Error& error) {
        onNameFailed(skype, error.what());
    }
}

void CSkypeApiDelegate::onNameAnswer(const std::string& skype, const std::string& answer) {
    if (skype != skype_ || !naming_)
        return;
    naming_ = false;
    if (answer == acceptedAnswer) {
        stopRetrying();
        attached_ = true;
        owner_.OnAttachmentStatus(skype, AttachStatus::Success);
    } else if (answer.starts_with("ERROR")) {
        stopRetrying();
        runtime::logWarning("CSkypeApiDelegate::onName() Skype refused the program: %s", answer.c_str());
        owner_.OnAttachmentStatus(skype, AttachStatus::Refused);
    } else {
        if (answer != notReadyAnswer)
            runtime::logWarning("CSkypeApiDelegate::onName() unexpected answer: %s", answer.c_str());
        runtime::logInfo("CSkypeApiDelegate::onName() Skype is not ready, trying again later");
        retryLater();
    }
}

void CSkypeApiDelegate::onNameFailed(const std::string& skype, const std::string& error) {
    if (skype != skype_ || !naming_)
        return;
    naming_ = false;
    runtime::logError("CSkypeApiDelegate::onName() exception: %s", error.c_str());
    retryLater();
}

void CSkypeApiDelegate::retryLater() {
    std::lock_guard lock(retryLock_);
    if (!retry_.isActive())
        retry_ = runtime::timer_registration(timings_.retryMs, [this] { Connect(); });
}

void CSkypeApiDelegate::stopRetrying() {
    std::lock_guard lock(retryLock_);
    retry_.cancel();
}

void CSkypeApiDelegate::handleNameOwnerChanged(sdbus::Message& signal) {
    try {
        std::string name;
        std::string oldOwner;
        std::string newOwner;
        signal >> name >> oldOwner >> newOwner;
        if (!skype_.empty() && skype_ != newOwner)
            onSkypeGone();
        if (!newOwner.empty())
            owner_.OnAttachmentStatus(newOwner, AttachStatus::ApiAvailable);
    } catch (const std::exception& error) {
        runtime::logError("CSkypeApiDelegate::onNameOwnerChanged() exception: %s", error.what());
    }
}

void CSkypeApiDelegate::onSkypeGone() {
    // A Skype that crashes says nothing; its name's new owner, or none, is its leaving.
    runtime::logInfo("CSkypeApiDelegate::onNameOwnerChanged() gone: %s", skype_.c_str());
    const std::string gone = skype_;
    setSkype({});
    attached_ = false;
    naming_ = false;
    stopRetrying();
    ledger_.clear();
    owner_.OnAttachmentStatus(gone, AttachStatus::NotAvailable);
}

void CSkypeApiDelegate::handleNotifyCall(sdbus::MethodCall call) {
    std::string line;
    call >> line;
    const std::string sender = call.getSender();
    // Only the Skype we attached to may speak: the bus vouches for the sender's name.
    if (attached_ && sender == skype_) {
        try {
            if (line == loggedOutText) {
                attached_ = false;
                owner_.OnAttachmentStatus(sender, AttachStatus::NotAvailable);
                // Skype stays on the bus and says nothing when its user logs in again; it is asked until
                // then.
                retryLater();
            } else {
                hand(sender, line);
            }
        } catch (const std::exception& error) {
            runtime::logError("CSkypeApiDelegate::onNotify() exception: %s", error.what());
        }
    }
    call.createReply().send();
}

void CSkypeApiDelegate::hand(const std::string& window, const std::string& line) {
    if (ledger_.take(line))
        owner_.OnSkypeMessage(window, line);
}

void CSkypeApiDelegate::onReturned(const std::string& window, const std::string& sent,
                                   const std::string& returned) {
    // Anything else Skype returns is no reply of ours: a line without id, or one Notify brings later.
    if (!ReplyLedger::isReplyTo(sent, returned))
        return;
    try {
        hand(window, returned);
    } catch (const std::exception& error) {
        runtime::logError("CSkypeApiDelegate::onReturned() exception: %s", error.what());
    }
}

bool CSkypeApiDelegate::SendCommand(const std::string& window, const std::string& text) {
    if (text.empty())
        return false;
    try {
        std::shared_lock lifetime(busLifetime_);
        if (!bus_)
            return false;
        auto& proxy = proxyFor(window);
        ledger_.expect(text);
        if (std::this_thread::get_id() == delegateThread_) {
            // The loop itself waits here; calls arriving meanwhile queue up and follow in order.
            std::string returned;
            proxy.callMethod(invokeMember)
                .onInterface(skypeInterface)
                .withTimeout(timings_.invokeTimeout)
                .withArguments(text)
                .storeResultsTo(returned);
            onReturned(window, text, returned);
            return true;
        }
        // The answer comes in through the delegate thread's loop, which hands a reply over before the
        // caller resumes. The promise, held only by the pending call, also breaks when the closing bus
        // drops the unanswered call.
        auto verdict = std::make_shared<std::promise<bool>>();
        auto delivered = verdict->get_future();
        proxy.callMethodAsync(invokeMember)
            .onInterface(skypeInterface)
            .withTimeout(timings_.invokeTimeout)
            .withArguments(text)
            .uponReplyInvoke([this, window, text, verdict = std::move(verdict)](const sdbus::Error* error,
                                                                                const std::string& returned) {
                if (error == nullptr)
                    onReturned(window, text, returned);
                verdict->set_value(error == nullptr);
            });
        lifetime.unlock();
        return delivered.get();
    } catch (const sdbus::Error&) {
        return false;
    } catch (const std::future_error&) {
        return false;
    }
}

void CSkypeApiDelegate::PostCommand(const std::string& window, const std::string& text,
                                    std::function<void(bool)> verdict) {
    try {
        std::shared_lock lifetime(busLifetime_);
        if (!bus_ || text.empty()) {
            verdict(false);
            return;
        }
        ledger_.expect(text);
        proxyFor(window)
            .callMethodAsync(invokeMember)
            .onInterface(skypeInterface)
            .withTimeout(timings_.invokeTimeout)
            .withArguments(text)
            .uponReplyInvoke(
                [this, window, text, verdict](const sdbus::Error* error, const std::string& returned) {
                    if (error == nullptr)
                        onReturned(window, text, returned);
                    verdict(error == nullptr);
                });
    } catch (const sdbus::Error&) {
        verdict(false);
    }
}

sdbus::IProxy& CSkypeApiDelegate::proxyFor(const std::string& window) {
    std::lock_guard lock(proxiesLock_);
    auto& proxy = bus_->proxies[window];
    if (!proxy)
        proxy = sdbus::createProxy(*bus_->connection, window, skypePath);
    return *proxy;
}

} // namespace skype
