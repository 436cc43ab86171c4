#include "core/Plugin.h"

#include "core/Core.h"
#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <exception>

namespace core {

namespace {

template <class Component> ComponentStatus statusOf(const std::unique_ptr<Component>& component) {
    return component ? component->getStatus() : ComponentStatus{};
}

} // namespace

Plugin::Plugin(std::string name, std::string configuration)
    : name_(std::move(name)), status_{StatusCode::LoggedOut, "Idle"} {
    components_.configuration = std::move(configuration);
}

// The core's thread may call back into the plugin while it starts, so the lock is not held meanwhile.
bool Plugin::start() {
    ensureComponents();
    if (status().code == StatusCode::CommunicationError)
        return false;
    if (CoreRunner* core = preparedCore()) {
        if (!core->start())
            setStatus({StatusCode::CommunicationError, "Couldn't start the core"});
        forwardMute();
    }
    return status().code != StatusCode::CommunicationError;
}

CoreRunner* Plugin::preparedCore() {
    runtime::scoped_lock lock(lock_);
    if (components_.createCore && !core_)
        core_ = createCore();
    return core_.get();
}

void Plugin::stop() {
    std::unique_ptr<CoreRunner> core;
    {
        runtime::scoped_lock lock(lock_);
        core = std::move(core_);
    }
    if (core && !core->stop())
        setStatus({StatusCode::CommunicationError, "Couldn't stop the core"});
    releaseComponents();
}

bool Plugin::isCoreRunning() const {
    runtime::scoped_lock lock(lock_);
    return core_ && core_->isRunning();
}

void Plugin::relogin(bool full) {
    runtime::scoped_lock lock(lock_);
    if (core_)
        core_->relogin(full);
}

void Plugin::setMute(bool muted) {
    runtime::scoped_lock lock(lock_);
    muted_ = muted;
    forwardMute();
}

void Plugin::forwardMute() {
    runtime::scoped_lock lock(lock_);
    if (core_)
        core_->mute(muted_);
}

PluginStatus Plugin::getStatus() const {
    runtime::scoped_lock lock(lock_);
    return {status_, statusOf(components_.history), statusOf(components_.hook), statusOf(components_.server)};
}

bool Plugin::isMuted() const {
    runtime::scoped_lock lock(lock_);
    return muted_;
}

ComponentStatus Plugin::status() const {
    runtime::scoped_lock lock(lock_);
    return status_;
}

void Plugin::setStatus(ComponentStatus status) {
    runtime::scoped_lock lock(lock_);
    status_ = std::move(status);
    if (status_.code == StatusCode::CommunicationError)
        runtime::logError("Plugin::setStatus() status: %s", status_.text.c_str());
}

Gui& Plugin::gui() {
    return component(components_.gui);
}

Hook& Plugin::hook() {
    return component(components_.hook);
}

Server& Plugin::server() {
    return component(components_.server);
}

History& Plugin::history() {
    return component(components_.history);
}

Properties& Plugin::properties() {
    return component(components_.properties);
}

void Plugin::destroyComponents(PluginComponents&) {}

void Plugin::replaceServer(std::unique_ptr<Server> server) {
    ensureComponents();
    Server* old = nullptr;
    {
        runtime::scoped_lock lock(lock_);
        if (components_.server) {
            old = components_.server.get();
            replacedServers_.push_back(std::move(components_.server));
        }
        components_.server = std::move(server);
    }
    if (old)
        old->logout();
}

std::unique_ptr<CoreRunner> Plugin::createCore() {
    return std::make_unique<Core>(*this);
}

// The server may be replaced while other threads use the components, so the slot is read under the lock.
template <class Component> Component& Plugin::component(const std::unique_ptr<Component>& slot) {
    ensureComponents();
    runtime::scoped_lock lock(lock_);
    if (!slot)
        throw runtime::pruntime_error("not implemented");
    return *slot;
}

// Components are created and destroyed while no core runs, by the caller of start and stop; the core
// only finds them created. A thread that the components start (the Skype worker) may call back before
// they return: it finds them marked as created rather than create a second set.
void Plugin::ensureComponents() {
    if (componentsCreated_.exchange(true))
        return;
    try {
        createComponents(components_);
    } catch (const std::exception& error) {
        setStatus({StatusCode::CommunicationError, error.what()});
    }
}

void Plugin::releaseComponents() {
    if (!componentsCreated_)
        return;
    destroyComponents(components_);
    components_.gui.reset();
    components_.hook.reset();
    components_.server.reset();
    replacedServers_.clear();
    components_.history.reset();
    components_.properties.reset();
    componentsCreated_ = false;
}

} // namespace core
