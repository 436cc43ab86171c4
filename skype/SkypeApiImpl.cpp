#include "skype/SkypeApiImpl.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "skype/ISkype.h"
#include "skype/ISkype4COMEvents.h"
#include "skype/ISkypeEvents.h"
#include "skype/MenuItemDefinition.h"
#include "skype/SkypeApiHandler.h"
#include "skype/SkypeTransports.h"

namespace skype {
namespace {

constexpr const char* protocolLine = "PROTOCOL 7";

} // namespace

SkypeApiImpl::SkypeApiImpl(ISkypeEvents& eventTarget, SkypeEventSinkFactory sinkFactory,
                           SkypeApiTimings timings, ApiTransportTimings apiTransportTimings)
    : eventTarget_(eventTarget), sinkFactory_(std::move(sinkFactory)), timings_(timings),
      apiTransportTimings_(apiTransportTimings) {}

SkypeApiImpl::~SkypeApiImpl() {
    if (!uninitialized_)
        onUninitialize();
}

void SkypeApiImpl::createDelegate() {
    std::unique_lock lock(delegateLock_);
    if (!delegate_)
        delegate_ = std::make_unique<SkypeTransports>(*this, apiTransportTimings_);
    uninitialized_ = false;
}

void SkypeApiImpl::connect() {
    std::shared_lock lock(delegateLock_);
    if (delegate_)
        delegate_->Connect();
}

void SkypeApiImpl::sendRawLine(const std::string& window, const std::string& line) {
    std::shared_lock lock(delegateLock_);
    if (!delegate_ || !delegate_->SendCommand(window, line))
        throw runtime::pruntime_error(runtime::formatText("error executing command '%s'", line.c_str()));
}

void SkypeApiImpl::OnAttachmentStatus(const std::string& window, AttachStatus status) {
    runtime::logInfo("SkypeApiImpl::OnAttachmentStatus() hwnd: %s, status: %d", window.c_str(),
                     static_cast<int>(status));
    try {
        handleStatus(window, status);
        postStatus(window, status);
    } catch (const std::exception& error) {
        runtime::logError("SkypeApiImpl::onAttachmentStatus() exception: %s", error.what());
    } catch (...) {
        runtime::logError("SkypeApiImpl::onAttachmentStatus() unknown exception");
    }
}

void SkypeApiImpl::handleStatus(const std::string& window, AttachStatus status) {
    switch (status) {
    case AttachStatus::Success:
        onSuccess(window);
        return;
    case AttachStatus::PendingAuthorization:
        onPendingAuthorization();
        return;
    case AttachStatus::Refused:
        onRefused();
        return;
    case AttachStatus::NotAvailable:
        onNotAvailable(window);
        return;
    case AttachStatus::ApiAvailable:
        onApiAvailable();
        return;
    }
    runtime::logInfo("SkypeApiImpl::OnAttachmentStatus() unknown status received: %d",
                     static_cast<int>(status));
}

void SkypeApiImpl::onSuccess(const std::string& window) {
    runtime::logInfo("SkypeApiImpl::OnAttachmentStatus() API connected");
    cancelTimer(attachPending_);
    cancelTimer(reattach_);
    {
        runtime::scoped_lock lock(lock_);
        if (!instances_.contains(window))
            instances_.emplace(window, createInstance(window));
    }
    sendProtocol(window);
}

void SkypeApiImpl::sendProtocol(const std::string& window) {
    // This runs on the delegate thread, which must not wait for the answer: a client that never gives one
    // would hold up every other client's lines. The sink's first request still follows it on the bus.
    std::shared_lock lock(delegateLock_);
    if (!delegate_)
        throw runtime::pruntime_error(runtime::formatText("error executing command '%s'", protocolLine));
    delegate_->PostCommand(window, protocolLine, [](bool handled) {
        if (!handled)
            runtime::logError("SkypeApiImpl::onAttachmentStatus() exception: error executing command '%s'",
                              protocolLine);
    });
}

void SkypeApiImpl::onPendingAuthorization() {
    runtime::logInfo("SkypeApiImpl::OnAttachmentStatus() API connection pending authorization");
    cancelTimer(reattach_);
    startTimer(attachPending_, timings_.attachPendingMs, &SkypeApiImpl::onAttachPendingTimer);
}

void SkypeApiImpl::onRefused() {
    runtime::logWarning("SkypeApiImpl::OnAttachmentStatus() API connection refused");
    cancelTimer(attachPending_);
}

void SkypeApiImpl::onNotAvailable(const std::string& window) {
    runtime::logWarning("SkypeApiImpl::OnAttachmentStatus() API not available");
    bool noneLeft = false;
    {
        runtime::scoped_lock lock(lock_);
        if (const auto found = instances_.find(window); found != instances_.end()) {
            // Requests waiting on the client end at once; the rest of the teardown waits for threads and
            // must leave the delegate thread free.
            found->second.handler->close();
            reaper_.retire([instance = std::move(found->second)] { tearDown(instance); });
            instances_.erase(found);
        }
        noneLeft = instances_.empty();
    }
    if (noneLeft)
        eventTarget_.onDisconnected();
}

void SkypeApiImpl::onApiAvailable() {
    runtime::logInfo("SkypeEventSink::onAttachmentStatus() API available, trying to connect...");
    connect();
    startTimer(reattach_, timings_.reattachMs, &SkypeApiImpl::onReattachTimer);
}

void SkypeApiImpl::postStatus(const std::string& window, AttachStatus status) {
    runtime::scoped_lock lock(lock_);
    if (const auto found = instances_.find(window); found != instances_.end())
        found->second.handler->postStatus(status);
}

SkypeApiImpl::Instance SkypeApiImpl::createInstance(const std::string& window) {
    Instance instance;
    instance.handler = std::make_shared<SkypeApiHandler>(window, static_cast<ISkypeLineSender&>(*this),
                                                         timings_.replyTimeoutMs);
    instance.skype = std::make_shared<ISkype>(instance.handler);
    instance.handler->startFeedback();
    if (sinkFactory_)
        instance.sink = sinkFactory_({window, *this, instance.skype});
    instance.handler->setEventTarget(instance.sink.get());
    return instance;
}

void SkypeApiImpl::tearDown(const Instance& instance) {
    instance.handler->close();
    instance.handler->stopFeedback();
    instance.handler->setEventTarget(nullptr);
    if (!instance.sink)
        return;
    try {
        instance.sink->onUninitialize();
    } catch (const std::exception& error) {
        runtime::logError("SkypeApiImpl::tearDown() exception: %s", error.what());
    }
}

void SkypeApiImpl::OnSkypeMessage(const std::string& window, const std::string& text) {
    try {
        runtime::scoped_lock lock(lock_);
        if (const auto found = instances_.find(window); found != instances_.end())
            found->second.handler->onSkypeMessage(text);
    } catch (const std::exception& error) {
        runtime::logError("SkypeApiImpl::OnSkypeMessage() exception: %s", error.what());
    } catch (...) {
        runtime::logError("SkypeApiImpl::OnSkypeMessage() unknown exception");
    }
}

std::vector<std::shared_ptr<ISkype>> SkypeApiImpl::instances() const {
    runtime::scoped_lock lock(lock_);
    std::vector<std::shared_ptr<ISkype>> roots;
    for (const auto& [window, instance] : instances_)
        roots.push_back(instance.skype);
    return roots;
}

std::vector<std::shared_ptr<ISkype4COMEvents>> SkypeApiImpl::sinks() const {
    runtime::scoped_lock lock(lock_);
    std::vector<std::shared_ptr<ISkype4COMEvents>> sinks;
    for (const auto& [window, instance] : instances_)
        if (instance.sink)
            sinks.push_back(instance.sink);
    return sinks;
}

void SkypeApiImpl::installMenuItem(MenuContext context, const std::string& id, const std::string& caption,
                                   const std::string& icon) {
    const MenuItemDefinition item{id, context, caption, {}, icon, true, ContactTypeFilter::Skype, true};
    for (const auto& skype : instances())
        (void)skype->createMenuItem(item);
}

void SkypeApiImpl::onUninitialize() {
    runtime::logInfo("SkypeApiImpl::onUninitialize() enter");
    // The transport goes first, without the engine's lock, which its thread may be waiting for; after it
    // nothing can start a timer or an instance any more.
    closeDelegate();
    cancelTimer(attachPending_);
    cancelTimer(reattach_);
    std::map<std::string, Instance> instances;
    {
        runtime::scoped_lock lock(lock_);
        instances.swap(instances_);
    }
    for (const auto& [window, instance] : instances)
        tearDown(instance);
    reaper_.drain();
    uninitialized_ = true;
    runtime::logInfo("SkypeApiImpl::onUninitialize() exit");
}

void SkypeApiImpl::closeDelegate() {
    {
        // Ends the loop first, so that lines still being sent fail instead of waiting for their answer.
        std::shared_lock lock(delegateLock_);
        if (delegate_)
            delegate_->Disconnect();
    }
    std::unique_ptr<ISkypeTransport> closed;
    {
        std::unique_lock lock(delegateLock_);
        closed = std::move(delegate_);
    }
}

void SkypeApiImpl::startTimer(runtime::timer_registration& timer, int32_t periodMs,
                              void (SkypeApiImpl::*onFiring)()) {
    std::lock_guard lock(timersLock_);
    if (!timer.isActive())
        timer = runtime::timer_registration(periodMs, [this, onFiring] { (this->*onFiring)(); });
}

void SkypeApiImpl::cancelTimer(runtime::timer_registration& timer) {
    std::lock_guard lock(timersLock_);
    timer.cancel();
}

void SkypeApiImpl::onAttachPendingTimer() {
    runtime::logInfo("SkypeApiImpl::onAttachPendingTimeout");
    try {
        eventTarget_.onAttachPendingTimeout();
    } catch (const std::exception& error) {
        runtime::logError("SkypeApiImpl::onAttachPendingTimeout() exception: %s", error.what());
    }
}

void SkypeApiImpl::onReattachTimer() {
    runtime::logInfo("SkypeApiImpl::onReattachTimeout() trying to reconnect...");
    connect();
}

bool SkypeApiImpl::onConnected(const std::string&, const std::string& skypeId) {
    return eventTarget_.onConnected(skypeId);
}

void SkypeApiImpl::onApiPending(const std::string&) {
    eventTarget_.onApiPending();
}

// Raised by the engine itself when the last client went away.
void SkypeApiImpl::onDisconnected(const std::string&) {}

// Live messages reach the program through the chat updates.
void SkypeApiImpl::onChatActivity(const std::string&, const core::MessagePtr&) {}

void SkypeApiImpl::onChatUpdate(const std::string&, const core::ChatPtr& chat, bool closed) {
    eventTarget_.onChatUpdate(chat, closed);
}

void SkypeApiImpl::onMenuItemClicked(const std::string&, const std::string& menuItemId,
                                     const std::string& userHandle, const core::ChatPtr& chat) {
    eventTarget_.onMenuItemClicked(menuItemId, userHandle, chat);
}

void SkypeApiImpl::onChatOpened(const std::string&, const std::string& chatName) {
    eventTarget_.onChatOpened(chatName);
}

void SkypeApiImpl::onCallRecorded(const std::string&, const core::CallRecordPtr& call) {
    eventTarget_.onCallRecorded(call);
}

void SkypeApiImpl::onAttachPendingTimeout(const std::string&) {
    eventTarget_.onAttachPendingTimeout();
}

} // namespace skype
