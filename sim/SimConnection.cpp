#include "sim/SimConnection.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace sim {
namespace {

constexpr const char* objectPath = "/com/skype/ControlAPI";
constexpr const char* interfaceName = "com.skype.ControlAPI";
constexpr const char* attachMember = "SkypeControlAPIAttach";
constexpr const char* discoverMember = "SkypeControlAPIDiscover";
constexpr const char* copyDataMember = "CopyData";
constexpr const char* failedError = "org.freedesktop.DBus.Error.Failed";
constexpr uint32_t failed = 0;
constexpr const char* busDaemonName = "org.freedesktop.DBus";

// The connection whose event loop runs on this thread, if any.
thread_local const SimConnection* loopOfThisThread = nullptr;

} // namespace

SimConnection::SimConnection(Listener& listener)
    : listener_(listener), connection_(sdbus::createSessionBusConnection()) {
    // The bus delivers a signal only to connections already subscribed.
    discoverSignals_ =
        connection_->addMatch(runtime::formatText("type='signal',path='%s',interface='%s',member='%s'",
                                                  objectPath, interfaceName, discoverMember),
                              [this](sdbus::Message& signal) { handleDiscover(signal); });
    object_ = sdbus::createObject(*connection_, objectPath);
    object_->registerMethod(interfaceName, copyDataMember, "ay", {"data"}, "u", {"result"},
                            [this](sdbus::MethodCall call) { handleCopyData(std::move(call)); });
    object_->registerSignal(interfaceName, attachMember, "u");
    object_->finishRegistration();
    windowHandle_ = connection_->getUniqueName();
    loop_ = std::thread([this] { runLoop(); });
}

SimConnection::~SimConnection() {
    connection_->leaveEventLoop();
    loop_.join();
}

std::string SimConnection::windowHandle() const {
    return windowHandle_;
}

bool SimConnection::waitUntilOffTheBus(const std::string& windowHandle, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    try {
        const auto connection = sdbus::createSessionBusConnection();
        const auto busDaemon = sdbus::createProxy(*connection, busDaemonName, "/org/freedesktop/DBus");
        for (;;) {
            bool owned = false;
            busDaemon->callMethod("NameHasOwner")
                .onInterface(busDaemonName)
                .withArguments(windowHandle)
                .storeResultsTo(owned);
            if (!owned)
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } catch (const sdbus::Error& error) {
        runtime::logError("SimConnection::waitUntilOffTheBus() exception: %s", error.what());
        return false;
    }
}

uint32_t SimConnection::attach(const std::string& program, uint32_t status) {
    return call(program, attachMember, status);
}

void SimConnection::broadcastAttach(uint32_t status) {
    try {
        auto signal = object_->createSignal(interfaceName, attachMember);
        signal << status;
        object_->emitSignal(signal);
    } catch (const sdbus::Error& error) {
        runtime::logError("SimConnection::broadcastAttach() exception: %s", error.what());
    }
}

uint32_t SimConnection::sendText(const std::string& program, const std::string& text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return call(program, copyDataMember, data);
}

template <class... Arguments>
uint32_t SimConnection::call(const std::string& program, const char* method, const Arguments&... arguments) {
    try {
        auto& proxy = proxyFor(program);
        if (loopOfThisThread == this) {
            // A listener calling back: the loop waits for the reply itself, later arrivals queue up.
            uint32_t result = failed;
            proxy.callMethod(method)
                .onInterface(interfaceName)
                .withArguments(arguments...)
                .storeResultsTo(result);
            return result;
        }
        // The reply comes in through our loop thread. Unlike the library's own synchronous call, the promise,
        // held only by the pending call, also ends the wait when closing drops the unanswered call.
        auto answer = std::make_shared<std::promise<uint32_t>>();
        auto answered = answer->get_future();
        proxy.callMethodAsync(method)
            .onInterface(interfaceName)
            .withArguments(arguments...)
            .uponReplyInvoke([answer = std::move(answer)](const sdbus::Error* error, uint32_t result) {
                answer->set_value(error == nullptr ? result : failed);
            });
        return answered.get();
    } catch (const sdbus::Error&) {
        return failed;
    } catch (const std::future_error&) {
        return failed;
    }
}

sdbus::IProxy& SimConnection::proxyFor(const std::string& program) {
    std::lock_guard lock(proxiesLock_);
    auto& proxy = proxies_[program];
    if (!proxy)
        proxy = sdbus::createProxy(*connection_, program, objectPath);
    return *proxy;
}

void SimConnection::handleCopyData(sdbus::MethodCall call) {
    std::vector<uint8_t> data;
    call >> data;
    const std::string text(data.begin(), std::find(data.begin(), data.end(), uint8_t{0}));
    uint32_t result = failed;
    try {
        result = listener_.onText(call.getSender(), text);
    } catch (const std::exception& error) {
        // Must not unwind through the bus library; the caller gets an error reply.
        runtime::logError("SimConnection::onText() exception: %s", error.what());
        throw sdbus::Error(failedError, error.what());
    }
    auto reply = call.createReply();
    reply << result;
    reply.send();
}

void SimConnection::handleDiscover(sdbus::Message& signal) {
    try {
        listener_.onDiscover(signal.getSender());
    } catch (const std::exception& error) {
        runtime::logError("SimConnection::onDiscover() exception: %s", error.what());
    }
}

void SimConnection::runLoop() {
    loopOfThisThread = this;
    try {
        connection_->enterEventLoop();
    } catch (const std::exception& error) {
        runtime::logError("SimConnection::runLoop() exception: %s", error.what());
    }
}

} // namespace sim
