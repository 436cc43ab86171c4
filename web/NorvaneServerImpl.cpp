#include "web/NorvaneServerImpl.h"

#include "runtime/log.h"
#include "runtime/product.h"
#include "runtime/pruntime_error.h"
#include "runtime/singleton.h"
#include "runtime/text_codecs.h"
#include "web/StartProcess.h"

namespace web {
namespace {

constexpr size_t longestCause = 128;

std::filesystem::path ownExecutable() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

} // namespace

NorvaneServerImpl::NorvaneServerImpl(norvane_options options) : options_(std::move(options)) {}

NorvaneServerImpl& NorvaneServerImpl::instance() {
    return runtime::singleton<NorvaneServerImpl>::instance();
}

void NorvaneServerImpl::configure(norvane_options options) {
    std::scoped_lock lock(lock_);
    options_ = std::move(options);
    pingsAllowed_.reset();
    heldPings_.clear();
}

norvane_options NorvaneServerImpl::options() const {
    std::scoped_lock lock(lock_);
    return options_;
}

void NorvaneServerImpl::setPingsAllowed(bool allowed) {
    std::vector<std::string> held;
    {
        std::scoped_lock lock(lock_);
        pingsAllowed_ = allowed;
        held.swap(heldPings_);
    }
    if (!allowed)
        return;
    for (const std::string& path : held)
        startPing(path);
}

void NorvaneServerImpl::navigate(const std::string& path) {
    runtime::logDebug("NorvaneServerImpl::navigate() %s", path.c_str());
    {
        std::scoped_lock lock(lock_);
        if (!pingsAllowed_) {
            runtime::logDebug("NorvaneServerImpl::navigate() waits for the user's answer on usage pings");
            heldPings_.push_back(path);
            return;
        }
        if (!*pingsAllowed_) {
            runtime::logDebug("NorvaneServerImpl::navigate() not sent: usage pings are off");
            return;
        }
    }
    startPing(path);
}

void NorvaneServerImpl::startPing(const std::string& path) const {
    const std::filesystem::path executable = options().executable;
    (void)StartProcessIntegrityLevelLow(
        {(executable.empty() ? ownExecutable() : executable).string(), "-navigate", path});
}

// The address is encoded like the rest of the query, so that a "+" or "&" in it arrives as written.
void NorvaneServerImpl::registerUser(const std::string& userAddress, bool notify) {
    const norvane_options current = options();
    const std::string address =
        current.serviceBase + runtime::formatText("register?user=%s&notify=%d&version=%s",
                                                  runtime::urlEncode(userAddress).c_str(), notify ? 1 : 0,
                                                  runtime::urlEncode(runtime::product::version).c_str());
    std::scoped_lock lock(lock_);
    if (!sender_)
        sender_ = std::make_unique<WinInetSender>(current.caFile);
    sender_->post(std::make_shared<WinInetSender::entry>(address, "register"));
}

void NorvaneServerImpl::loginFailed(const std::string& cause) {
    const std::string cut = cause.size() > longestCause ? cause.substr(0, longestCause) + "EOL" : cause;
    navigate("stat/first_login_failure?cause=" + runtime::urlEncode(cut));
}

} // namespace web
