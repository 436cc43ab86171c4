#include "skype/CSkypeApiDelegate.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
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
constexpr const char* nameLine = "NAME Varnolt";
constexpr std::string_view acceptedAnswer = "OK";
constexpr std::string_view notReadyAnswer = "CONNSTATUS OFFLINE";
constexpr std::string_view loggedOutText = "CONNSTATUS LOGGEDOUT";
// Long enough for a busy bus daemon, short enough that nothing is held up for long.
constexpr auto busDaemonTimeout = std::chrono::seconds(5);

} // namespace

CSkypeApiDelegate::CSkypeApiDelegate(ISkypeDelegateOwner& owner, ApiTransportTimings timings)
    : DelegateBus("CSkypeApiDelegate", clientPath, skypePath), owner_(owner), timings_(timings) {
    // A delegate that failed to start has no window: nothing arrives and every send fails.
    (void)start();
}

CSkypeApiDelegate::~CSkypeApiDelegate() {
    stopRetrying();
    Disconnect();
    stop();
}

void CSkypeApiDelegate::exportTo(sdbus::IObject& object) {
    watchName(skypeName, [this](sdbus::Message& signal) { handleNameOwnerChanged(signal); });
    object.registerMethod(clientInterface, notifyMember, "s", {"line"}, "", {},
                          inTurn([this](sdbus::MethodCall& call) { handleNotifyCall(call); }));
}

void CSkypeApiDelegate::Connect() {
    runtime::logInfo("CSkypeApiDelegate::Connect()");
    // Asked without waiting: the delegate thread itself connects when Skype appears.
    withOpenBus("Connect", [this] {
        busDaemon()
            .callMethodAsync("GetNameOwner")
            .onInterface(busDaemonName)
            .withTimeout(busDaemonTimeout)
            .withArguments(std::string(skypeName))
            .uponReplyInvoke([this](const sdbus::Error* error, const std::string& skype) {
                handle(Road::InTurn, [this, found = error == nullptr, skype] {
                    if (found)
                        onOwnerFound(skype);
                    else
                        runtime::logInfo("CSkypeApiDelegate::Connect() no Skype on the bus");
                });
            });
    });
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
                handle(Road::InTurn,
                       [this, skype, answer, failure = std::string(error ? error->what() : "")] {
                           if (failure.empty())
                               onNameAnswer(skype, answer);
                           else
                               onNameFailed(skype, failure);
                       });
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

void CSkypeApiDelegate::handleNotifyCall(sdbus::MethodCall& call) {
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
    return sendTo(
        window, text, [&](sdbus::IProxy& proxy) { return invokeHere(proxy, window, text); },
        [&](sdbus::IProxy& proxy, Verdict verdict, Road road) {
            invoke(proxy, window, text, std::move(verdict), road);
        });
}

void CSkypeApiDelegate::PostCommand(const std::string& window, const std::string& text,
                                    std::function<void(bool)> verdict) {
    postTo(window, text, verdict, [&](sdbus::IProxy& proxy, Verdict taken, Road road) {
        invoke(proxy, window, text, std::move(taken), road);
    });
}

bool CSkypeApiDelegate::invokeHere(sdbus::IProxy& proxy, const std::string& window, const std::string& text) {
    ledger_.expect(text);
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

void CSkypeApiDelegate::invoke(sdbus::IProxy& proxy, const std::string& window, const std::string& text,
                               Verdict verdict, Road road) {
    ledger_.expect(text);
    // A reply is handed over before the verdict, so a caller waiting for it finds the reply delivered.
    proxy.callMethodAsync(invokeMember)
        .onInterface(skypeInterface)
        .withTimeout(timings_.invokeTimeout)
        .withArguments(text)
        .uponReplyInvoke([this, road, window, text, verdict = std::move(verdict)](
                             const sdbus::Error* error, const std::string& returned) {
            handle(road, [this, arrived = error == nullptr, window, text, returned, verdict] {
                if (arrived)
                    onReturned(window, text, returned);
                verdict(arrived);
            });
        });
}

} // namespace skype
