#include "skype/DelegateBus.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <sdbus-c++/sdbus-c++.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <system_error>
#include <vector>

namespace skype {
namespace {

constexpr const char* busDaemonPath = "/org/freedesktop/DBus";

class EventFd {
public:
    EventFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    ~EventFd() { ::close(fd_); }
    EventFd(const EventFd&) = delete;
    EventFd& operator=(const EventFd&) = delete;

    void signal() const {
        const uint64_t one = 1;
        (void)!::write(fd_, &one, sizeof one);
    }
    void clear() const {
        uint64_t count = 0;
        (void)!::read(fd_, &count, sizeof count);
    }
    [[nodiscard]] int fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

// A waiting caller's verdict, guarded by the turn lock.
struct DelegateBus::Answer {
    bool given = false;
    bool taken = false;
    bool reading = false; // its caller reads the bus itself
};

struct DelegateBus::Bus {
    // Wakes the thread reading the bus.
    EventFd wakeUp;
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
    {
        std::lock_guard turn(turnLock_);
        closing_ = false;
    }
    // Nobody else holds the delegate yet, and nothing arrives before the loop runs.
    exportTo(*bus_->object);
    bus_->object->finishRegistration();
}

void DelegateBus::run() {
    runtime::logInfo("%s::run() enter", logName_);
    serve();
    closeBus();
    runtime::logInfo("%s::run() exit", logName_);
}

void DelegateBus::serve() {
    Arrival arrival;
    while (takeTurn(arrival)) {
        if (arrival)
            deliver(std::move(arrival));
        else
            readTurn();
    }
}

void DelegateBus::readTurn() {
    read([this] {
        std::lock_guard turn(turnLock_);
        return closing_ || callersWaiting_ > 0 || !arrivals_.empty();
    });
    std::lock_guard turn(turnLock_);
    reader_ = Reader::None;
    turnChanged_.notify_all();
}

bool DelegateBus::takeTurn(Arrival& arrival) {
    std::unique_lock turn(turnLock_);
    turnChanged_.wait(turn, [this] {
        return closing_ || !arrivals_.empty() || (reader_ == Reader::None && callersWaiting_ == 0);
    });
    if (closing_)
        return false;
    if (arrivals_.empty()) {
        arrival = nullptr;
        reader_ = Reader::Delegate;
    } else {
        arrival = arrivals_.front();
    }
    return true;
}

void DelegateBus::deliver(Arrival arrival) {
    try {
        (*arrival)();
    } catch (const std::exception& error) {
        runtime::logError("%s::run() exception: %s", logName_, error.what());
    }
    std::lock_guard turn(turnLock_);
    arrivals_.pop_front();
    turnChanged_.notify_all();
    // What it did may have read the bus (a synchronous call) or set a nearer time-out.
    if (reader_ == Reader::Caller)
        wake();
}

void DelegateBus::read(const std::function<bool()>& done) {
    try {
        readUntil(done);
    } catch (const std::exception& error) {
        // The bus connection broke; the window is gone just as after Disconnect.
        runtime::logError("%s::run() exception: %s", logName_, error.what());
        std::lock_guard turn(turnLock_);
        closing_ = true;
    }
}

void DelegateBus::readUntil(const std::function<bool()>& done) {
    auto& connection = *bus_->connection;
    while (!done()) {
        // A time-out handled here may end the wait even when the library reports nothing processed.
        if (connection.processPendingRequest() || done())
            continue;
        const auto wait = connection.getEventLoopPollData();
        pollfd fds[] = {{wait.fd, wait.events, 0}, {bus_->wakeUp.fd(), POLLIN, 0}};
        if (::poll(fds, 2, wait.getPollTimeout()) < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        if ((fds[1].revents & POLLIN) != 0)
            bus_->wakeUp.clear();
    }
}

void DelegateBus::wake() {
    bus_->wakeUp.signal();
}

void DelegateBus::closeBus() {
    std::unique_lock lifetime(busLifetime_);
    {
        // Queued messages go before the connection that made them.
        std::deque<Arrival> dropped;
        {
            std::lock_guard turn(turnLock_);
            dropped.swap(arrivals_);
        }
    }
    bus_.reset();
}

void DelegateBus::requestStop() {
    runtime::thread::requestStop();
    leaveLoop();
}

void DelegateBus::leaveLoop() {
    std::shared_lock lifetime(busLifetime_);
    std::lock_guard turn(turnLock_);
    closing_ = true;
    turnChanged_.notify_all();
    if (bus_)
        wake();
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
        // A call sent from here may have a nearer time-out than the reading thread waits for.
        wake();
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
        return awaitVerdict(proxy, callAway);
    } catch (const sdbus::Error&) {
        return false;
    }
}

bool DelegateBus::awaitVerdict(sdbus::IProxy& proxy, const CallAway& callAway) {
    // The caller reads the bus itself while it waits, so the answer reaches it without a thread hop; the
    // delegate thread leaves the reading to it. The library's own synchronous call would hold the bus for
    // the whole wait, and everything arriving meanwhile with it.
    {
        std::lock_guard turn(turnLock_);
        ++callersWaiting_;
        if (reader_ == Reader::Delegate)
            wake();
    }
    // One hand-over of the turn at the end, however the wait ends.
    struct Leave {
        DelegateBus& bus;
        bool reading = false;
        ~Leave() {
            std::lock_guard turn(bus.turnLock_);
            if (reading)
                bus.reader_ = Reader::None;
            --bus.callersWaiting_;
            bus.turnChanged_.notify_all();
        }
    } leave{*this};
    const auto answer = std::make_shared<Answer>();
    callAway(
        proxy,
        [this, answer](bool taken) {
            std::lock_guard turn(turnLock_);
            answer->given = true;
            answer->taken = taken;
            // A caller reading for itself needs no wake-up.
            if (reader_ != Reader::Caller || !answer->reading)
                turnChanged_.notify_all();
        },
        Road::Straight);
    for (;;) {
        {
            std::unique_lock turn(turnLock_);
            if (leave.reading) {
                reader_ = Reader::None;
                leave.reading = answer->reading = false;
                turnChanged_.notify_all();
            }
            turnChanged_.wait(turn, [&] { return answer->given || closing_ || reader_ == Reader::None; });
            if (answer->given)
                return answer->taken;
            if (closing_)
                return false;
            reader_ = Reader::Caller;
            leave.reading = answer->reading = true;
        }
        read([&] {
            std::lock_guard turn(turnLock_);
            return answer->given || closing_;
        });
    }
}

void DelegateBus::postTo(const std::string& window, const std::string& text, const Verdict& verdict,
                         const CallAway& callAway) {
    try {
        std::shared_lock lifetime(busLifetime_);
        if (!bus_ || text.empty()) {
            verdict(false);
            return;
        }
        callAway(proxyFor(window), verdict, Road::InTurn);
        wake();
    } catch (const sdbus::Error&) {
        verdict(false);
    }
}

void DelegateBus::handle(Road road, std::function<void()> handling) {
    auto arrival = std::make_shared<const std::function<void()>>(std::move(handling));
    {
        std::lock_guard turn(turnLock_);
        // Only the reading thread gets here, and only while it dispatches what it read, holding the bus's
        // own lock. A handler in turn may wait for a thread that needs the bus (a timer's cancel, say), so
        // it runs once the read has ended, from the queue.
        const bool now = arrivals_.empty() && road == Road::Straight;
        if (!now) {
            arrivals_.push_back(std::move(arrival));
            turnChanged_.notify_all();
            return;
        }
    }
    (*arrival)();
}

void DelegateBus::arrive(std::function<void()> handling) {
    handle(Road::InTurn, std::move(handling));
}

std::function<void(sdbus::MethodCall)> DelegateBus::inTurn(std::function<void(sdbus::MethodCall&)> handler) {
    return [this, handler = std::move(handler)](sdbus::MethodCall call) {
        arrive([handler, call]() mutable {
            try {
                handler(call);
            } catch (const sdbus::Error& error) {
                call.createErrorReply(error).send();
            }
        });
    };
}

void DelegateBus::addMatch(const std::string& rule, std::function<void(sdbus::Message&)> handler) {
    bus_->matches.push_back(bus_->connection->addMatch(rule, inTurnSignal(std::move(handler))));
}

void DelegateBus::watchName(const std::string& name, std::function<void(sdbus::Message&)> handler) {
    bus_->nameWatches[name] = bus_->connection->addMatch(
        runtime::formatText("type='signal',sender='%s',path='%s',interface='%s',member='NameOwnerChanged',"
                            "arg0='%s'",
                            busDaemonName, busDaemonPath, busDaemonName, name.c_str()),
        inTurnSignal(std::move(handler)));
}

std::function<void(sdbus::Message&)> DelegateBus::inTurnSignal(std::function<void(sdbus::Message&)> handler) {
    return [this, handler = std::move(handler)](sdbus::Message& signal) {
        // The library hands a match's handler a plain message, which may be kept.
        arrive([handler, kept = static_cast<sdbus::PlainMessage&>(signal)]() mutable { handler(kept); });
    };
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
