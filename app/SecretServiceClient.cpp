#include "app/SecretServiceClient.h"

#include "app/SecretSession.h"

#include <sdbus-c++/sdbus-c++.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <future>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace app {
namespace {

constexpr const char* serviceName = "org.freedesktop.secrets";
constexpr const char* servicePath = "/org/freedesktop/secrets";
constexpr const char* serviceInterface = "org.freedesktop.Secret.Service";
constexpr const char* collectionInterface = "org.freedesktop.Secret.Collection";
constexpr const char* itemInterface = "org.freedesktop.Secret.Item";
constexpr const char* promptInterface = "org.freedesktop.Secret.Prompt";
constexpr const char* sessionInterface = "org.freedesktop.Secret.Session";
// Stands for "no object", as in a call that needs no prompt.
const sdbus::ObjectPath noObject("/");

using clock = SecretServiceClient::clock;
using paths = std::vector<sdbus::ObjectPath>;
// The session, the IV, the ciphertext and its content type.
using transported_secret =
    sdbus::Struct<sdbus::ObjectPath, std::vector<std::uint8_t>, std::vector<std::uint8_t>, std::string>;

std::chrono::microseconds timeLeft(clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - clock::now());
    if (left.count() <= 0)
        throw SecretServiceClient::no_answer("no answer in time");
    return left;
}

// Opening a connection waits for the bus's handshake with no time-out of ours: the library gives up only
// after its own 90 s. So it opens on a thread of its own, which a silent bus leaves behind until then.
std::unique_ptr<sdbus::IConnection> connectBy(clock::time_point deadline) {
    auto opened = std::make_shared<std::promise<std::unique_ptr<sdbus::IConnection>>>();
    std::future<std::unique_ptr<sdbus::IConnection>> connection = opened->get_future();
    std::thread([opened] {
        try {
            opened->set_value(sdbus::createSessionBusConnection());
        } catch (...) {
            opened->set_exception(std::current_exception());
        }
    }).detach();
    if (connection.wait_until(deadline) != std::future_status::ready)
        throw SecretServiceClient::no_answer("the session bus did not answer in time");
    return connection.get();
}

} // namespace

struct SecretServiceClient::session {
    const std::chrono::milliseconds promptTime;
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IProxy> service = proxy(servicePath);
    SecretSession keys;
    sdbus::ObjectPath path;

    session(std::chrono::milliseconds promptTime, clock::time_point deadline)
        : promptTime(promptTime), connection(connectBy(deadline)) {}
    ~session() {
        // Closed without waiting for an answer that a silent service would never give; should even that
        // fail, the service ends the session with the connection.
        try {
            if (!path.empty())
                proxy(path)->callMethod("Close").onInterface(sessionInterface).dontExpectReply();
        } catch (const sdbus::Error&) {
        }
    }
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    [[nodiscard]] std::unique_ptr<sdbus::IProxy> proxy(const std::string& object) const {
        return sdbus::createProxy(*connection, serviceName, object);
    }

    void open(clock::time_point deadline) {
        sdbus::Variant output;
        service->callMethod("OpenSession")
            .onInterface(serviceInterface)
            .withTimeout(timeLeft(deadline))
            .withArguments(std::string(SecretSession::algorithm), sdbus::Variant(keys.publicKey()))
            .storeResultsTo(output, path);
        keys.agree(output.get<std::vector<std::uint8_t>>());
    }

    // Reads the bus once, waiting no longer than the deadline.
    void awaitBus(clock::time_point deadline) const {
        if (connection->processPendingRequest())
            return;
        const sdbus::IConnection::PollData wait = connection->getEventLoopPollData();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
        const int busTimeout = wait.getPollTimeout();
        pollfd readable{wait.fd, wait.events, 0};
        const auto timeout = static_cast<int>(busTimeout < 0 ? left : std::min<long long>(left, busTimeout));
        if (::poll(&readable, 1, std::max(timeout, 0)) < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
    }

    // Runs the prompt unless there is none; its result, or a failure when the user dismissed it. The person
    // gets the prompt time, which moves the operation's deadline on; a prompt left unanswered by then is
    // dismissed, so that no dialog stays behind.
    std::optional<sdbus::Variant> prompt(const sdbus::ObjectPath& object, clock::time_point& deadline) const {
        if (object == noObject)
            return std::nullopt;
        deadline = std::max(deadline, clock::now() + promptTime);
        const std::unique_ptr<sdbus::IProxy> watched = proxy(object);
        std::optional<std::pair<bool, sdbus::Variant>> completed;
        watched->uponSignal("Completed")
            .onInterface(promptInterface)
            .call([&completed](bool dismissed, sdbus::Variant result) {
                completed.emplace(dismissed, std::move(result));
            });
        watched->finishRegistration();
        watched->callMethod("Prompt")
            .onInterface(promptInterface)
            .withTimeout(timeLeft(deadline))
            .withArguments(std::string());
        while (!completed) {
            if (clock::now() >= deadline) {
                watched->callMethod("Dismiss").onInterface(promptInterface).dontExpectReply();
                throw unanswered_prompt("the prompt was not answered in time");
            }
            awaitBus(deadline);
        }
        if (completed->first)
            throw std::runtime_error("the prompt was dismissed");
        return std::move(completed->second);
    }

    paths unlock(const paths& objects, clock::time_point& deadline) const {
        paths done;
        sdbus::ObjectPath waiting;
        service->callMethod("Unlock")
            .onInterface(serviceInterface)
            .withTimeout(timeLeft(deadline))
            .withArguments(objects)
            .storeResultsTo(done, waiting);
        if (const std::optional<sdbus::Variant> result = prompt(waiting, deadline)) {
            const auto more = result->get<paths>();
            done.insert(done.end(), more.begin(), more.end());
        }
        return done;
    }

    paths unlockedItems(const attributes& match, clock::time_point& deadline) const {
        paths unlocked;
        paths locked;
        service->callMethod("SearchItems")
            .onInterface(serviceInterface)
            .withTimeout(timeLeft(deadline))
            .withArguments(match)
            .storeResultsTo(unlocked, locked);
        if (!locked.empty()) {
            const paths opened = unlock(locked, deadline);
            unlocked.insert(unlocked.end(), opened.begin(), opened.end());
        }
        return unlocked;
    }

    // The collection behind the alias "default"; a fresh keyring has none until one is created with the
    // alias, which asks the user for the new keyring's password.
    sdbus::ObjectPath defaultCollection(clock::time_point& deadline) const {
        sdbus::ObjectPath collection;
        service->callMethod("ReadAlias")
            .onInterface(serviceInterface)
            .withTimeout(timeLeft(deadline))
            .withArguments(std::string("default"))
            .storeResultsTo(collection);
        if (collection != noObject)
            return collection;
        const std::map<std::string, sdbus::Variant> properties = {
            {"org.freedesktop.Secret.Collection.Label", sdbus::Variant(std::string("Default keyring"))}};
        sdbus::ObjectPath waiting;
        service->callMethod("CreateCollection")
            .onInterface(serviceInterface)
            .withTimeout(timeLeft(deadline))
            .withArguments(properties, std::string("default"))
            .storeResultsTo(collection, waiting);
        if (const std::optional<sdbus::Variant> result = prompt(waiting, deadline))
            collection = result->get<sdbus::ObjectPath>();
        return collection;
    }
};

SecretServiceClient::SecretServiceClient(std::chrono::milliseconds promptTime) : promptTime_(promptTime) {}

SecretServiceClient::~SecretServiceClient() = default;

template <class Operation>
auto SecretServiceClient::withSession(clock::time_point deadline, Operation operation) {
    try {
        if (!session_) {
            session_ = std::make_unique<session>(promptTime_, deadline);
            session_->open(deadline);
        }
        // Also bounds what the library asks the bus itself, such as adding a match.
        session_->connection->setMethodCallTimeout(timeLeft(deadline));
        return operation(*session_);
    } catch (const no_answer&) {
        session_.reset();
        throw;
    } catch (const sdbus::Error& error) {
        session_.reset();
        if (clock::now() >= deadline)
            throw no_answer(error.getMessage());
        throw std::runtime_error(error.getName() + ": " + error.getMessage());
    } catch (...) {
        session_.reset();
        throw;
    }
}

std::optional<std::string> SecretServiceClient::find(const attributes& match, clock::time_point deadline) {
    return withSession(deadline, [&](session& open) -> std::optional<std::string> {
        const paths items = open.unlockedItems(match, deadline);
        if (items.empty())
            return std::nullopt;
        std::map<sdbus::ObjectPath, transported_secret> secrets;
        open.service->callMethod("GetSecrets")
            .onInterface(serviceInterface)
            .withTimeout(timeLeft(deadline))
            .withArguments(paths{items.front()}, open.path)
            .storeResultsTo(secrets);
        const auto found = secrets.find(items.front());
        if (found == secrets.end())
            throw std::runtime_error("the Secret Service sent no secret for " + items.front());
        return open.keys.open(
            {.parameters = std::get<1>(found->second), .value = std::get<2>(found->second)});
    });
}

void SecretServiceClient::store(const std::string& label, const attributes& itemAttributes,
                                const std::string& secret, clock::time_point deadline) {
    withSession(deadline, [&](session& open) {
        const sdbus::ObjectPath collection = open.defaultCollection(deadline);
        (void)open.unlock({collection}, deadline);
        const SecretSession::sealed sealed = open.keys.seal(secret);
        const transported_secret value(open.path, sealed.parameters, sealed.value, std::string("text/plain"));
        const std::map<std::string, sdbus::Variant> properties = {
            {"org.freedesktop.Secret.Item.Label", sdbus::Variant(label)},
            {"org.freedesktop.Secret.Item.Attributes", sdbus::Variant(itemAttributes)}};
        sdbus::ObjectPath item;
        sdbus::ObjectPath waiting;
        open.proxy(collection)
            ->callMethod("CreateItem")
            .onInterface(collectionInterface)
            .withTimeout(timeLeft(deadline))
            .withArguments(properties, value, true)
            .storeResultsTo(item, waiting);
        (void)open.prompt(waiting, deadline);
    });
}

void SecretServiceClient::remove(const attributes& match, clock::time_point deadline) {
    withSession(deadline, [&](session& open) {
        for (const sdbus::ObjectPath& item : open.unlockedItems(match, deadline)) {
            sdbus::ObjectPath waiting;
            open.proxy(item)
                ->callMethod("Delete")
                .onInterface(itemInterface)
                .withTimeout(timeLeft(deadline))
                .storeResultsTo(waiting);
            (void)open.prompt(waiting, deadline);
        }
    });
}

} // namespace app
