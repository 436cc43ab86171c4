#include "skype/DelegateBus.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <sdbus-c++/sdbus-c++.h>

#include <future>
#include <map>
#include <vector>

namespace skype {
namespace {

constexpr const char* busDaemonPath = "/org/freedesktop/DBus";

} // namespace

struct DelegateBus::Bus {
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
    std::vector<sdbus::Slot> matches;
    std::map<std::string, sdbus::Slot> nameWatches;
    std::unique_ptr<sdbus::IProxy> busDaemon;
    // One per window; an outgoing call lives in its proxy until answered, so they stay while the bus lives.
    // Declared last: destroying them first drops the calls still waiting.
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies;
};

DelegateBus::DelegateBus(const char* logName, const char* ownPath, const char* peerPath)
    : runtime::thread("skype delegate"), logName_(logName), ownPath_(ownPath), peerPath_(peerPath) {}

DelegateBus::~DelegateBus() = default;

bool DelegateBus::onInitialize() {
    try {
        openBus();
        return true;
    } catch (const std::exception& error) {
        runtime::logError("%s::onInitialize() exception: %s", logName_, error.what());
        // Whatever opened goes again: without a bus nothing arrives and every send fails.
        closeBus();
        return false;
    }
}

void DelegateBus::openBus() {
    auto bus = std::make_unique<Bus>();
    bus->connection = sdbus::createSessionBusConnection();
    bus->busDaemon = sdbus::createProxy(*bus->connection, busDaemonName, busDaemonPath);
    bus->object = sdbus::createObject(*bus->connection, ownPath_);
    {
        std::unique_lock lifetime(busLifetime_);
        delegateThread_ = std::this_thread::get_id();
        bus_ = std::move(bus);
    }
    // Nobody else holds the delegate yet, and nothing arrives before the loop runs.
    exportTo(*bus_->object);
    bus_->object->finishRegistration();
}

void DelegateBus::run() {
    runtime::logInfo("%s::run() enter", logName_);
    try {
        bus_->connection->enterEventLoop();
    } catch (const std::exception& error) {
        // The bus connection broke; the window is gone just as after Disconnect.
        runtime::logError("%s::run() exception: %s", logName_, error.what());
    }
    closeBus();
    runtime::logInfo("%s::run() exit", logName_);
}

void DelegateBus::closeBus() {
    std::unique_lock lifetime(busLifetime_);
    bus_.reset();
}

void DelegateBus::requestStop() {
    runtime::thread::requestStop();
    leaveLoop();
}

void DelegateBus::leaveLoop() {
    std::shared_lock lifetime(busLifetime_);
    if (bus_)
        bus_->connection->leaveEventLoop();
}

void DelegateBus::Disconnect() {
    runtime::logInfo("%s::Disconnect()", logName_);
    leaveLoop();
}

std::string DelegateBus::ownWindow() const {
    std::shared_lock lifetime(busLifetime_);
    return bus_ ? bus_->connection->getUniqueName() : std::string();
}

void DelegateBus::withOpenBus(const char* operation, const std::function<void()>& use) {
    std::shared_lock lifetime(busLifetime_);
    if (!bus_)
        return;
    try {
        use();
    } catch (const sdbus::Error& error) {
        runtime::logError("%s::%s() exception: %s", logName_, operation, error.what());
    }
}

bool DelegateBus::sendTo(const std::string& window, const std::string& text, const CallHere& callHere,
                         const CallAway& callAway) {
    if (text.empty())
        return false;
    try {
        std::shared_lock lifetime(busLifetime_);
        if (!bus_)
            return false;
        auto& proxy = proxyFor(window);
        if (std::this_thread::get_id() == delegateThread_)
            return callHere(proxy);
        return awaitVerdict(std::move(lifetime), proxy, callAway);
    } catch (const sdbus::Error&) {
        return false;
    } catch (const std::future_error&) {
        return false;
    }
}

bool DelegateBus::awaitVerdict(std::shared_lock<std::shared_mutex> lifetime, sdbus::IProxy& proxy,
                               const CallAway& callAway) {
    // The reply comes in through the delegate thread's loop, which stays free to handle the calls that
    // arrive meanwhile. The library's own synchronous call would wait forever if the loop ended first; this
    // promise, held only by the pending call, breaks instead when the closing bus drops the unanswered call.
    auto promise = std::make_shared<std::promise<bool>>();
    auto verdict = promise->get_future();
    callAway(proxy, [promise = std::move(promise)](bool taken) { promise->set_value(taken); });
    lifetime.unlock();
    return verdict.get();
}

void DelegateBus::postTo(const std::string& window, const std::string& text, const Verdict& verdict,
                         const CallAway& callAway) {
    try {
        std::shared_lock lifetime(busLifetime_);
        if (!bus_ || text.empty()) {
            verdict(false);
            return;
        }
        callAway(proxyFor(window), verdict);
    } catch (const sdbus::Error&) {
        verdict(false);
    }
}

void DelegateBus::addMatch(const std::string& rule, std::function<void(sdbus::Message&)> handler) {
    bus_->matches.push_back(bus_->connection->addMatch(rule, std::move(handler)));
}

void DelegateBus::watchName(const std::string& name, std::function<void(sdbus::Message&)> handler) {
    bus_->nameWatches[name] = bus_->connection->addMatch(
        runtime::formatText("type='signal',sender='%s',path='%s',interface='%s',member='NameOwnerChanged',"
                            "arg0='%s'",
                            busDaemonName, busDaemonPath, busDaemonName, name.c_str()),
        std::move(handler));
}

void DelegateBus::unwatchName(const std::string& name) {
    bus_->nameWatches.erase(name);
}

sdbus::IObject& DelegateBus::object() {
    return *bus_->object;
}

sdbus::IProxy& DelegateBus::busDaemon() {
    return *bus_->busDaemon;
}

sdbus::IProxy& DelegateBus::proxyFor(const std::string& window) {
    std::lock_guard lock(proxiesLock_);
    auto& proxy = bus_->proxies[window];
    if (!proxy)
        proxy = sdbus::createProxy(*bus_->connection, window, peerPath_);
    return *proxy;
}

} // namespace skype
