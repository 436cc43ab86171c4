#include "skype/CSkypeDelegate.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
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
constexpr const char* busDaemonName = "org.freedesktop.DBus";
constexpr const char* busDaemonPath = "/org/freedesktop/DBus";
// Long enough for a busy client, short enough that a silent one holds nothing up for long.
constexpr auto postTimeout = std::chrono::seconds(5);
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

struct CSkypeDelegate::Bus {
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
    sdbus::Slot attachSignals;
    // One per attached client, by its window: the bus reports when its name is gone.
    std::map<std::string, sdbus::Slot> vanishWatches;
    std::unique_ptr<sdbus::IProxy> busDaemon;
    // One per client window; an outgoing call lives in its proxy until answered, so they stay while the
    // bus lives. Declared last: destroying them first drops the calls still waiting.
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies;
};

CSkypeDelegate::CSkypeDelegate(ISkypeDelegateOwner& owner)
    : runtime::thread("skype delegate"), owner_(owner) {
    // A delegate that failed to start has no window: nothing arrives and every send fails.
    (void)start();
}

CSkypeDelegate::~CSkypeDelegate() {
    Disconnect();
    stop();
}

bool CSkypeDelegate::onInitialize() {
    try {
        openBus();
        return true;
    } catch (const std::exception& error) {
        runtime::logError("CSkypeDelegate::onInitialize() exception: %s", error.what());
        return false;
    }
}

void CSkypeDelegate::openBus() {
    auto bus = std::make_unique<Bus>();
    bus->connection = sdbus::createSessionBusConnection();
    // The bus delivers a signal only to connections already subscribed, so subscribe before any discover.
    bus->attachSignals =
        bus->connection->addMatch(runtime::formatText("type='signal',path='%s',interface='%s',member='%s'",
                                                      objectPath, interfaceName, attachMember),
                                  [this](sdbus::Message& signal) { handleAttachSignal(signal); });
    bus->busDaemon = sdbus::createProxy(*bus->connection, busDaemonName, busDaemonPath);
    bus->object = sdbus::createObject(*bus->connection, objectPath);
    bus->object->registerMethod(interfaceName, attachMember, "u", {"status"}, "u", {"result"},
                                [this](sdbus::MethodCall call) { handleAttachCall(std::move(call)); });
    bus->object->registerMethod(interfaceName, copyDataMember, "ay", {"data"}, "u", {"result"},
                                [this](sdbus::MethodCall call) { handleCopyDataCall(std::move(call)); });
    bus->object->registerSignal(interfaceName, discoverMember, "");
    bus->object->finishRegistration();
    std::unique_lock lifetime(busLifetime_);
    delegateThread_ = std::this_thread::get_id();
    bus_ = std::move(bus);
}

void CSkypeDelegate::run() {
    runtime::logInfo("CSkypeDelegate::run() enter");
    try {
        bus_->connection->enterEventLoop();
    } catch (const std::exception& error) {
        // The bus connection broke; the window is gone just as after Disconnect.
        runtime::logError("CSkypeDelegate::run() exception: %s", error.what());
    }
    closeBus();
    runtime::logInfo("CSkypeDelegate::run() exit");
}

void CSkypeDelegate::closeBus() {
    std::unique_lock lifetime(busLifetime_);
    bus_.reset();
}

void CSkypeDelegate::requestStop() {
    runtime::thread::requestStop();
    leaveLoop();
}

void CSkypeDelegate::leaveLoop() {
    std::shared_lock lifetime(busLifetime_);
    if (bus_)
        bus_->connection->leaveEventLoop();
}

void CSkypeDelegate::Connect() {
    runtime::logInfo("CSkypeDelegate::Connect()");
    std::shared_lock lifetime(busLifetime_);
    if (!bus_)
        return;
    try {
        bus_->object->emitSignal(bus_->object->createSignal(interfaceName, discoverMember));
    } catch (const sdbus::Error& error) {
        runtime::logError("CSkypeDelegate::Connect() exception: %s", error.what());
    }
}

void CSkypeDelegate::Disconnect() {
    runtime::logInfo("CSkypeDelegate::Disconnect()");
    leaveLoop();
}

std::string CSkypeDelegate::ownWindow() const {
    std::shared_lock lifetime(busLifetime_);
    return bus_ ? bus_->connection->getUniqueName() : std::string();
}

bool CSkypeDelegate::SendCommand(const std::string& window, const std::string& text) {
    if (text.empty())
        return false;
    const auto data = withTerminatingZero(text);
    try {
        std::shared_lock lifetime(busLifetime_);
        if (!bus_)
            return false;
        auto& proxy = proxyFor(window);
        if (std::this_thread::get_id() == delegateThread_)
            return callFromDelegateThread(proxy, data);
        // From any other thread the reply comes in through the delegate thread's loop, which stays free to
        // handle the calls that arrive meanwhile. The library's own synchronous call would wait forever if
        // the loop ended first; this promise, held only by the pending call, breaks instead when the closing
        // bus drops the unanswered call.
        auto verdict = std::make_shared<std::promise<bool>>();
        auto handledByPeer = verdict->get_future();
        proxy.callMethodAsync(copyDataMember)
            .onInterface(interfaceName)
            .withArguments(data)
            .uponReplyInvoke([verdict = std::move(verdict)](const sdbus::Error* error, uint32_t result) {
                verdict->set_value(error == nullptr && result != ignored);
            });
        lifetime.unlock();
        return handledByPeer.get();
    } catch (const sdbus::Error&) {
        return false;
    } catch (const std::future_error&) {
        return false;
    }
}

void CSkypeDelegate::PostCommand(const std::string& window, const std::string& text,
                                 std::function<void(bool)> verdict) {
    try {
        std::shared_lock lifetime(busLifetime_);
        if (!bus_ || text.empty()) {
            verdict(false);
            return;
        }
        proxyFor(window)
            .callMethodAsync(copyDataMember)
            .onInterface(interfaceName)
            .withTimeout(postTimeout)
            .withArguments(withTerminatingZero(text))
            .uponReplyInvoke([verdict](const sdbus::Error* error, uint32_t result) {
                verdict(error == nullptr && result != ignored);
            });
    } catch (const sdbus::Error&) {
        verdict(false);
    }
}

bool CSkypeDelegate::callFromDelegateThread(sdbus::IProxy& proxy, const std::vector<uint8_t>& data) {
    // The loop itself waits for the reply here; calls arriving meanwhile queue up and follow in order.
    uint32_t result = ignored;
    proxy.callMethod(copyDataMember).onInterface(interfaceName).withArguments(data).storeResultsTo(result);
    return result != ignored;
}

sdbus::IProxy& CSkypeDelegate::proxyFor(const std::string& window) {
    std::lock_guard lock(proxiesLock_);
    auto& proxy = bus_->proxies[window];
    if (!proxy)
        proxy = sdbus::createProxy(*bus_->connection, window, objectPath);
    return *proxy;
}

void CSkypeDelegate::handleAttachCall(sdbus::MethodCall call) {
    uint32_t value = 0;
    call >> value;
    answer(call, "onAttach", [&] { return onAttach(call.getSender(), value); });
}

void CSkypeDelegate::handleCopyDataCall(sdbus::MethodCall call) {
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
    bus_->vanishWatches.erase(window);
    return attached_.erase(window) > 0;
}

void CSkypeDelegate::watchForVanishing(const std::string& window) {
    // A client that crashes says nothing; the bus tells when its name is gone, and that is its leaving.
    bus_->vanishWatches[window] = bus_->connection->addMatch(
        runtime::formatText("type='signal',sender='%s',path='%s',interface='%s',member='NameOwnerChanged',"
                            "arg0='%s'",
                            busDaemonName, busDaemonPath, busDaemonName, window.c_str()),
        [this](sdbus::Message& signal) { handleNameOwnerChanged(signal); });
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
    bus_->busDaemon->callMethod("NameHasOwner")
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
