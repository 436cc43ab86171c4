#include "skype/CSkypeDelegate.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>

namespace skype {
namespace {

constexpr const char* objectPath = "/com/skype/ControlAPI";
constexpr const char* interfaceName = "com.skype.ControlAPI";
constexpr const char* attachMember = "SkypeControlAPIAttach";
constexpr const char* discoverMember = "SkypeControlAPIDiscover";
constexpr const char* copyDataMember = "CopyData";
constexpr const char* failedError = "org.freedesktop.DBus.Error.Failed";
// Long enough for a busy client, short enough that a silent one holds nothing up for long.
constexpr auto postTimeout = std::chrono::microseconds(std::chrono::seconds(5));
// Zero leaves the time-out to the bus library.
constexpr auto busDefaultTimeout = std::chrono::microseconds(0);
constexpr std::string_view loggedOutText = "CONNSTATUS LOGGEDOUT";
constexpr uint32_t apiAvailableValue = 0x8001;
// What the window procedure answers: 0 for a line it ignored, 1 for everything it handled.
constexpr uint32_t ignored = 0;
constexpr uint32_t handled = 1;

[[nodiscard]] std::optional<AttachStatus> attachStatusOf(uint32_t value) {
    switch (value) {
    case 0:
        return AttachStatus::Success;
    case 1:
        return AttachStatus::PendingAuthorization;
    case 2:
        return AttachStatus::Refused;
    case 3:
        return AttachStatus::NotAvailable;
    case apiAvailableValue:
        return AttachStatus::ApiAvailable;
    default:
        return std::nullopt;
    }
}

// The receiver takes the bytes up to the first zero, so the zero travels with the text.
[[nodiscard]] std::vector<uint8_t> withTerminatingZero(const std::string& text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

// Answers an incoming call with the handler's result. A failure must not unwind through the bus library:
// it is logged and the library turns it into an error reply.
template <class Handler> void answer(sdbus::MethodCall& call, const char* operation, Handler handler) {
    uint32_t result = ignored;
    try {
        result = handler();
    } catch (const std::exception& error) {
        runtime::logError("CSkypeDelegate::%s() exception: %s", operation, error.what());
        throw sdbus::Error(failedError, error.what());
    }
    auto reply = call.createReply();
    reply << result;
    reply.send();
}

} // namespace

CSkypeDelegate::CSkypeDelegate(ISkypeDelegateOwner& owner)
    : DelegateBus("CSkypeDelegate", objectPath, objectPath), owner_(owner) {
    // A delegate that failed to start has no window: nothing arrives and every send fails.
    (void)start();
}

CSkypeDelegate::~CSkypeDelegate() {
    Disconnect();
    stop();
}

void CSkypeDelegate::exportTo(sdbus::IObject& object) {
    // The bus delivers a signal only to connections already subscribed, so subscribe before any discover.
    addMatch(runtime::formatText("type='signal',path='%s',interface='%s',member='%s'", objectPath,
                                 interfaceName, attachMember),
             [this](sdbus::Message& signal) { handleAttachSignal(signal); });
    object.registerMethod(interfaceName, attachMember, "u", {"status"}, "u", {"result"},
                          inTurn([this](sdbus::MethodCall& call) { handleAttachCall(call); }));
    object.registerMethod(interfaceName, copyDataMember, "ay", {"data"}, "u", {"result"},
                          inTurn([this](sdbus::MethodCall& call) { handleCopyDataCall(call); }));
    object.registerSignal(interfaceName, discoverMember, "");
}

void CSkypeDelegate::Connect() {
    runtime::logInfo("CSkypeDelegate::Connect()");
    withOpenBus("Connect",
                [this] { object().emitSignal(object().createSignal(interfaceName, discoverMember)); });
}

bool CSkypeDelegate::SendCommand(const std::string& window, const std::string& text) {
    const auto data = withTerminatingZero(text);
    return sendTo(
        window, text, [&](sdbus::IProxy& proxy) { return callFromDelegateThread(proxy, data); },
        [&](sdbus::IProxy& proxy, Verdict verdict, Road road) {
            copyData(proxy, data, busDefaultTimeout, std::move(verdict), road);
        });
}

void CSkypeDelegate::PostCommand(const std::string& window, const std::string& text,
                                 std::function<void(bool)> verdict) {
    postTo(window, text, verdict, [&](sdbus::IProxy& proxy, Verdict taken, Road road) {
        copyData(proxy, withTerminatingZero(text), postTimeout, std::move(taken), road);
    });
}

// The verdict is whether the client handled the line.
void CSkypeDelegate::copyData(sdbus::IProxy& proxy, const std::vector<uint8_t>& data,
                              std::chrono::microseconds timeout, Verdict verdict, Road road) {
    proxy.callMethodAsync(copyDataMember)
        .onInterface(interfaceName)
        .withTimeout(timeout)
        .withArguments(data)
        .uponReplyInvoke(
            [this, road, verdict = std::move(verdict)](const sdbus::Error* error, uint32_t result) {
                const bool taken = error == nullptr && result != ignored;
                handle(road, [verdict, taken] { verdict(taken); });
            });
}

bool CSkypeDelegate::callFromDelegateThread(sdbus::IProxy& proxy, const std::vector<uint8_t>& data) {
    // The loop itself waits for the reply here; calls arriving meanwhile queue up and follow in order.
    uint32_t result = ignored;
    proxy.callMethod(copyDataMember).onInterface(interfaceName).withArguments(data).storeResultsTo(result);
    return result != ignored;
}

void CSkypeDelegate::handleAttachCall(sdbus::MethodCall& call) {
    uint32_t value = 0;
    call >> value;
    answer(call, "onAttach", [&] { return onAttach(call.getSender(), value); });
}

void CSkypeDelegate::handleCopyDataCall(sdbus::MethodCall& call) {
    std::vector<uint8_t> data;
    call >> data;
    answer(call, "onCopyData", [&] { return onCopyData(call.getSender(), data); });
}

void CSkypeDelegate::handleAttachSignal(sdbus::Message& signal) {
    // A starting client announces itself to every program with this broadcast. Any other value in it
    // is nobody's answer to our discover, so it neither attaches its sender nor reaches the owner.
    try {
        uint32_t value = 0;
        signal >> value;
        if (value == apiAvailableValue)
            onAttach(signal.getSender(), value);
    } catch (const std::exception& error) {
        runtime::logError("CSkypeDelegate::onAttach() exception: %s", error.what());
    }
}

uint32_t CSkypeDelegate::onAttach(const std::string& window, uint32_t value) {
    const auto status = attachStatusOf(value);
    if (!status)
        return handled;
    const bool firstAttach = *status == AttachStatus::Success && attached_.insert(window).second;
    if (firstAttach)
        watchForVanishing(window);
    owner_.OnAttachmentStatus(window, *status);
    // A client that went before the watch was in place is not reported by it.
    if (firstAttach && !isOnBus(window) && forgetClient(window))
        owner_.OnAttachmentStatus(window, AttachStatus::NotAvailable);
    return handled;
}

bool CSkypeDelegate::forgetClient(const std::string& window) {
    unwatchName(window);
    return attached_.erase(window) > 0;
}

void CSkypeDelegate::watchForVanishing(const std::string& window) {
    // A client that crashes says nothing; the bus tells when its name is gone, and that is its leaving.
    watchName(window, [this](sdbus::Message& signal) { handleNameOwnerChanged(signal); });
}

void CSkypeDelegate::handleNameOwnerChanged(sdbus::Message& signal) {
    try {
        std::string window;
        std::string oldOwner;
        std::string newOwner;
        signal >> window >> oldOwner >> newOwner;
        if (!newOwner.empty() || !forgetClient(window))
            return;
        runtime::logInfo("CSkypeDelegate::onNameOwnerChanged() gone: %s", window.c_str());
        owner_.OnAttachmentStatus(window, AttachStatus::NotAvailable);
    } catch (const std::exception& error) {
        runtime::logError("CSkypeDelegate::onNameOwnerChanged() exception: %s", error.what());
    }
}

bool CSkypeDelegate::isOnBus(const std::string& window) {
    bool hasOwner = false;
    busDaemon()
        .callMethod("NameHasOwner")
        .onInterface(busDaemonName)
        .withArguments(window)
        .storeResultsTo(hasOwner);
    return hasOwner;
}

uint32_t CSkypeDelegate::onCopyData(const std::string& window, const std::vector<uint8_t>& data) {
    if (!attached_.contains(window))
        return ignored;
    const std::string text(data.begin(), std::find(data.begin(), data.end(), uint8_t{0}));
    if (text == loggedOutText)
        owner_.OnAttachmentStatus(window, AttachStatus::NotAvailable);
    else
        owner_.OnSkypeMessage(window, text);
    return handled;
}

} // namespace skype
