#include "core/Plugin.h"
#include "core/NullServer.h"

#include "runtime/pruntime_error.h"
#include "runtime/semaphore.h"
#include "runtime/thread.h"
#include "tests/core/LogCapture.h"

#include "tests/core/Journal.h"

#include <gmock/gmock.h>

#include <functional>
#include <mutex>

namespace core {
namespace {

using testing::ElementsAre;

using core_testing::Journal;

class JournalGui : public Gui {
public:
    explicit JournalGui(Journal& journal) : journal_(journal) {}
    ~JournalGui() override { journal_.add("delete gui"); }
    void showProgress(int32_t) override {}
    void onMessageSaved(const MessagePtr&) override {}
    void loginFailed(const std::string&) override {}
    void loginSucceed() override {}
    void refresh() override {}

private:
    Journal& journal_;
};

class JournalHook : public Hook {
public:
    explicit JournalHook(Journal& journal) : journal_(journal) {}
    ~JournalHook() override { journal_.add("delete hook"); }

private:
    Journal& journal_;
};

class JournalServer : public NullServer {
public:
    explicit JournalServer(Journal& journal) : journal_(journal) {}
    ~JournalServer() override { journal_.add("delete server"); }

private:
    Journal& journal_;
};

class JournalHistory : public History {
public:
    explicit JournalHistory(Journal& journal) : journal_(journal) {}
    ~JournalHistory() override { journal_.add("delete history"); }
    int32_t getMessageCount(const runtime::time&) override { return 0; }
    std::vector<Contact> getContacts() override { return {}; }

private:
    Journal& journal_;
};

// A small real core: a worker that waits for its stop request and notes the plugin's requests. While it
// starts it calls back into the plugin, as the real core does when it registers with the components.
class JournalCore : public CoreRunner, public runtime::thread {
public:
    JournalCore(Plugin& plugin, Journal& journal, bool startable)
        : runtime::thread("test core"), plugin_(plugin), journal_(journal), startable_(startable) {}
    ~JournalCore() override { (void)runtime::thread::stop(); }

    bool start() override { return runtime::thread::start(); }
    bool stop() override { return runtime::thread::stop(); }
    bool isRunning() const override { return runtime::thread::isRunning(); }
    void mute(bool muted) override { journal_.add(muted ? "mute on" : "mute off"); }
    void relogin(bool full) override { journal_.add(full ? "full relogin" : "relogin"); }
    void requestStop() override {
        runtime::thread::requestStop();
        wake_.release();
    }

protected:
    bool onInitialize() override {
        journal_.add(std::string("core starting, muted: ") + (plugin_.isMuted() ? "yes" : "no") +
                     ", hook: " + (plugin_.getStatus().hook.text));
        return startable_;
    }
    void run() override {
        while (!isStopRequested())
            (void)wake_.wait(-1);
    }
    void onUninitialize() override { journal_.add("core stopped"); }

private:
    Plugin& plugin_;
    Journal& journal_;
    bool startable_;
    runtime::semaphore wake_;
};

// How the test plugin builds its components.
enum class Assembly { Complete, ServerOnly, Throwing, WithoutCore, UnstartableCore };

class TestPlugin : public Plugin {
public:
    TestPlugin(Journal& journal, Assembly assembly)
        : Plugin("Test", "settings.ini"), journal_(journal), assembly_(assembly) {}

    int createCount = 0;

protected:
    void createComponents(PluginComponents& components) override {
        ++createCount;
        journal_.add("create components for " + components.configuration);
        if (assembly_ == Assembly::Throwing)
            throw runtime::pruntime_error("settings file is locked");
        components.server = std::make_unique<JournalServer>(journal_);
        if (assembly_ == Assembly::ServerOnly)
            return;
        components.gui = std::make_unique<JournalGui>(journal_);
        components.hook = std::make_unique<JournalHook>(journal_);
        components.history = std::make_unique<JournalHistory>(journal_);
        components.createCore = assembly_ != Assembly::WithoutCore;
    }
    void destroyComponents(PluginComponents& components) override {
        journal_.add(std::string("destroy components, server present: ") +
                     (components.server ? "yes" : "no"));
    }
    std::unique_ptr<CoreRunner> createCore() override {
        journal_.add("create core");
        return std::make_unique<JournalCore>(*this, journal_, assembly_ != Assembly::UnstartableCore);
    }

private:
    Journal& journal_;
    Assembly assembly_;
};

void expectNotImplemented(const std::function<void()>& access) {
    try {
        access();
        ADD_FAILURE() << "no exception";
    } catch (const runtime::pruntime_error& error) {
        EXPECT_STREQ(error.what(), "not implemented");
    }
}

TEST(PluginTest, StartCreatesComponentsAndCoreAndPassesTheMuteFlag) {
    Journal journal;
    TestPlugin plugin(journal, Assembly::Complete);
    EXPECT_EQ(plugin.status(), (ComponentStatus{StatusCode::LoggedOut, "Idle"}));
    plugin.setMute(true); // no core yet: only remembered
    ASSERT_TRUE(plugin.start());
    EXPECT_TRUE(plugin.isCoreRunning());
    EXPECT_TRUE(plugin.isMuted());
    EXPECT_THAT(journal.entries(), ElementsAre("create components for settings.ini", "create core",
                                               "core starting, muted: yes, hook: Idle", "mute on"));
    journal.clear();
    plugin.setMute(false);
    plugin.relogin(true);
    plugin.relogin(false);
    EXPECT_THAT(journal.entries(), ElementsAre("mute off", "full relogin", "relogin"));
    plugin.stop();
}

TEST(PluginTest, StopEndsTheCoreThenDeletesTheComponentsInOrder) {
    Journal journal;
    TestPlugin plugin(journal, Assembly::Complete);
    ASSERT_TRUE(plugin.start());
    journal.clear();
    plugin.stop();
    EXPECT_FALSE(plugin.isCoreRunning());
    EXPECT_THAT(journal.entries(),
                ElementsAre("core stopped", "destroy components, server present: yes", "delete gui",
                            "delete hook", "delete server", "delete history"));
    plugin.relogin(false); // without a core: nothing to forward
    plugin.setMute(true);
    EXPECT_EQ(journal.entries().size(), 6u);
}

TEST(PluginTest, AStoppedPluginStartsAgainWithNewComponents) {
    Journal journal;
    TestPlugin plugin(journal, Assembly::Complete);
    ASSERT_TRUE(plugin.start());
    plugin.stop();
    ASSERT_TRUE(plugin.start());
    EXPECT_EQ(plugin.createCount, 2);
    EXPECT_TRUE(plugin.isCoreRunning());
    plugin.stop();
}

TEST(PluginTest, StatusSnapshotListsPluginHistoryHookAndServer) {
    Journal journal;
    TestPlugin plugin(journal, Assembly::Complete);
    plugin.history().setStatus({StatusCode::LoggingIn, "history"});
    plugin.hook().setStatus({StatusCode::LoggedIn, "hook"});
    plugin.server().setStatus({StatusCode::LoginError, "server"});
    plugin.setStatus({StatusCode::LoggedIn, "plugin"});
    const PluginStatus status = plugin.getStatus();
    EXPECT_EQ(status.plugin, (ComponentStatus{StatusCode::LoggedIn, "plugin"}));
    EXPECT_EQ(status.history, (ComponentStatus{StatusCode::LoggingIn, "history"}));
    EXPECT_EQ(status.hook, (ComponentStatus{StatusCode::LoggedIn, "hook"}));
    EXPECT_EQ(status.server, (ComponentStatus{StatusCode::LoginError, "server"}));
}

TEST(PluginTest, FailingComponentCreationLeavesAnErrorStatusAndNoStart) {
    Journal journal;
    core_testing::LogCapture log;
    TestPlugin plugin(journal, Assembly::Throwing);
    EXPECT_FALSE(plugin.start());
    EXPECT_FALSE(plugin.start());
    EXPECT_EQ(plugin.createCount, 1); // creation is tried once
    EXPECT_FALSE(plugin.isCoreRunning());
    EXPECT_EQ(plugin.status(), (ComponentStatus{StatusCode::CommunicationError, "settings file is locked"}));
    EXPECT_EQ(log.text(), "[E] Plugin::setStatus() status: settings file is locked\n");
    expectNotImplemented([&] { (void)plugin.server(); });
    const PluginStatus status = plugin.getStatus();
    EXPECT_EQ(status.server, ComponentStatus{});
    EXPECT_THAT(journal.entries(), ElementsAre("create components for settings.ini"));
}

TEST(PluginTest, AccessorsThrowForComponentsThePluginDoesNotHave) {
    Journal journal;
    TestPlugin plugin(journal, Assembly::ServerOnly);
    EXPECT_NO_THROW((void)plugin.server());
    expectNotImplemented([&] { (void)plugin.gui(); });
    expectNotImplemented([&] { (void)plugin.hook(); });
    expectNotImplemented([&] { (void)plugin.history(); });
    expectNotImplemented([&] { (void)plugin.properties(); });
    EXPECT_EQ(plugin.createCount, 1);
}

TEST(PluginTest, WithoutTheCreateCoreFlagStartRunsNoCore) {
    Journal journal;
    TestPlugin plugin(journal, Assembly::WithoutCore);
    EXPECT_TRUE(plugin.start());
    EXPECT_FALSE(plugin.isCoreRunning());
    plugin.setMute(true);
    plugin.relogin(true);
    EXPECT_THAT(journal.entries(), ElementsAre("create components for settings.ini"));
    plugin.stop();
}

TEST(PluginTest, ACoreThatCannotStartLeavesTheStartError) {
    Journal journal;
    core_testing::LogCapture log;
    TestPlugin plugin(journal, Assembly::UnstartableCore);
    EXPECT_FALSE(plugin.start());
    EXPECT_FALSE(plugin.isCoreRunning());
    EXPECT_EQ(plugin.status(), (ComponentStatus{StatusCode::CommunicationError, "Couldn't start the core"}));
    EXPECT_EQ(log.text(), "[E] Plugin::setStatus() status: Couldn't start the core\n");
    plugin.stop();
}

TEST(PluginTest, OnlyTheErrorStatusIsLogged) {
    Journal journal;
    core_testing::LogCapture log;
    TestPlugin plugin(journal, Assembly::Complete);
    plugin.setStatus({StatusCode::LoginError, "rejected"});
    plugin.setStatus({StatusCode::LoggingIn, "Logging in..."});
    EXPECT_EQ(log.text(), "");
}

} // namespace
} // namespace core
