#include "sim/SkypeApiConnection.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <future>

namespace sim {
namespace {

constexpr const char* skypeName = "com.Skype.API";
constexpr const char* skypePath = "/com/Skype";
constexpr const char* skypeInterface = "com.Skype.API";
constexpr const char* invokeMember = "Invoke";
constexpr const char* clientPath = "/com/Skype/Client";
constexpr const char* clientInterface = "com.Skype.API.Client";
constexpr const char* notifyMember = "Notify";
constexpr const char* failedError = "org.freedesktop.DBus.Error.Failed";
constexpr uint32_t failed = 0;
constexpr uint32_t delivered = 1;
// A program that does not take a notification within this time is treated as gone.
constexpr auto notifyTimeout = std::chrono::seconds(5);

thread_local const SkypeApiConnection* loopOfThisThread = nullptr;

} // namespace

SkypeApiConnection::SkypeApiConnection(Listener& listener)
    : listener_(listener), connection_(sdbus::createSessionBusConnection()) {
    object_ = sdbus::createObject(*connection_, skypePath);
    object_->registerMethod(skypeInterface, invokeMember, "s", {"line"}, "s", {"reply"},
                            [this](sdbus::MethodCall call) { handleInvoke(std::move(call)); });
    object_->finishRegistration();
    try {
        connection_->requestName(skypeName);
    } catch (const sdbus::Error& error) {
        throw runtime::pruntime_error(
            runtime::formatText("cannot own %s: %s", skypeName, error.getMessage().c_str()));
    }
    windowHandle_ = connection_->getUniqueName();
    loop_ = std::thread([this] { runLoop(); });
}

SkypeApiConnection::~SkypeApiConnection() {
    connection_->leaveEventLoop();
    loop_.join();
}

std::string SkypeApiConnection::windowHandle() const {
    return windowHandle_;
}

uint32_t SkypeApiConnection::notify(const std::string& program, const std::string& line) {
    try {
        auto& proxy = proxyFor(program);
        if (loopOfThisThread == this) {
            proxy.callMethod(notifyMember)
                .onInterface(clientInterface)
                .withTimeout(notifyTimeout)
                .withArguments(line);
            return delivered;
        }
        auto answer = std::make_shared<std::promise<uint32_t>>();
        auto answered = answer->get_future();
        proxy.callMethodAsync(notifyMember)
            .onInterface(clientInterface)
            .withTimeout(notifyTimeout)
            .withArguments(line)
            .uponReplyInvoke([answer = std::move(answer)](const sdbus::Error* error) {
                answer->set_value(error == nullptr ? delivered : failed);
            });
        return answered.get();
    } catch (const sdbus::Error&) {
        return failed;
    } catch (const std::future_error&) {
        return failed;
    }
}

sdbus::IProxy& SkypeApiConnection::proxyFor(const std::string& program) {
    std::lock_guard lock(proxiesLock_);
    auto& proxy = proxies_[program];
    if (!proxy)
        proxy = sdbus::createProxy(*connection_, program, clientPath);
    return *proxy;
}

void SkypeApiConnection::handleInvoke(sdbus::MethodCall call) {
    std::string line;
    call >> line;
    Answer answer;
    try {
        answer = listener_.onInvoke(call.getSender(), line);
    } catch (const std::exception& error) {
        runtime::logError("SkypeApiConnection::onInvoke() exception: %s", error.what());
        throw sdbus::Error(failedError, error.what());
    }
    if (answer.silent)
        return;
    auto reply = call.createReply();
    reply << answer.reply;
    reply.send();
    if (answer.afterward)
        answer.afterward();
}

void SkypeApiConnection::runLoop() {
    loopOfThisThread = this;
    try {
        connection_->enterEventLoop();
    } catch (const std::exception& error) {
        runtime::logError("SkypeApiConnection::runLoop() exception: %s", error.what());
    }
}

} // namespace sim
