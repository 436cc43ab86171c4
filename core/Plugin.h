#pragma once

#include "core/ComponentStatus.h"
#include "core/CoreRunner.h"
#include "core/Gui.h"
#include "core/History.h"
#include "core/Hook.h"
#include "core/Properties.h"
#include "core/Server.h"
#include "runtime/critical_section.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace core {

// What a plugin assembles for its core.
struct PluginComponents {
    bool createCore = true;
    std::string configuration; // for the Skype plugin, the path of the settings file
    std::unique_ptr<Gui> gui;
    std::unique_ptr<Hook> hook;
    std::unique_ptr<Server> server;
    std::unique_ptr<History> history;
    std::unique_ptr<Properties> properties;
};

struct PluginStatus {
    ComponentStatus plugin;
    ComponentStatus history;
    ComponentStatus hook;
    ComponentStatus server;
};

// Owns the components of one messenger network and the core that works with them. Components are created
// on first need and again after a stop; the core exists only while started. start and stop come from one
// thread; the other operations may come from any. A subclass calls stop() in its own destructor, so that
// destroyComponents still runs on the whole object.
class Plugin {
public:
    Plugin(std::string name, std::string configuration);
    virtual ~Plugin() = default;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // False when the components or the core could not be set up; the status then tells why.
    [[nodiscard]] virtual bool start();
    virtual void stop();
    [[nodiscard]] virtual bool isCoreRunning() const;
    virtual void relogin(bool full);
    virtual void setMute(bool muted);
    [[nodiscard]] virtual PluginStatus getStatus() const;
    [[nodiscard]] virtual bool isMuted() const;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] ComponentStatus status() const;
    void setStatus(ComponentStatus status);

    // Each throws pruntime_error "not implemented" when the plugin has no such component.
    [[nodiscard]] Gui& gui();
    [[nodiscard]] Hook& hook();
    [[nodiscard]] Server& server();
    [[nodiscard]] History& history();
    [[nodiscard]] Properties& properties();

    // Puts a new server in place of the current one, for a core that registers with it anew. The old
    // server is logged out and kept until the components go, since the core's thread may still be inside
    // one of its calls.
    void replaceServer(std::unique_ptr<Server> server);

protected:
    // Creates the components into the record; an exception leaves the plugin in an error status.
    virtual void createComponents(PluginComponents& components) = 0;
    // Called before the components are deleted.
    virtual void destroyComponents(PluginComponents& components);
    // The core that runs this plugin's conversation logic; by default the real core on this plugin.
    [[nodiscard]] virtual std::unique_ptr<CoreRunner> createCore();

private:
    void ensureComponents();
    [[nodiscard]] CoreRunner* preparedCore();
    void forwardMute();
    void releaseComponents();
    template <class Component> Component& component(const std::unique_ptr<Component>& slot);

    PluginComponents components_;
    std::vector<std::unique_ptr<Server>> replacedServers_;
    std::string name_;
    std::unique_ptr<CoreRunner> core_;
    ComponentStatus status_;
    std::atomic<bool> componentsCreated_ = false;
    bool muted_ = false;
    mutable runtime::critical_section lock_;
};

} // namespace core
