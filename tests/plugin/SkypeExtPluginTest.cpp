#include "plugin/SkypeExtPlugin.h"

#include "core/NullServer.h"
#include "plugin/SkypeExtGui.h"

#include "tests/plugin/SkypeExtPluginRig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using testing::ElementsAre;
using testing_support::waitFor;

namespace {

using core::ComponentStatus;
using core::StatusCode;

constexpr const char* bobChat = "#me/$bob;1";
constexpr const char* carolChat = "#me/$carol;2";
constexpr int64_t base = 1700000000;
constexpr int64_t day = 86400;

void users(sim::SkypeState& state) {
    state.addUser({"me", "Me Myself"});
    state.addUser({"bob", "Bob Builder"});
    state.addUser({"carol", "Carol Café"});
    state.setCurrentUser("me");
}

void message(sim::SkypeState& state, int32_t id, const std::string& chat, const std::string& from,
             int64_t time, const std::string& body) {
    const bool mine = from == "me";
    state.addMessage({id, chat, from, mine ? "Me Myself" : "Someone Else", body, time,
                      mine ? sim::MessageStatus::Sent : sim::MessageStatus::Read, sim::MessageType::Said});
}

// A chat with Bob, and a chat with Carol created three days before its first message, whose two messages
// lie more than two hours apart.
void pastChats(sim::SkypeState& state) {
    users(state);
    state.addChat({bobChat, base, "Plans", false, {"me", "bob"}, {"bob", "me"}, {}});
    message(state, 1001, bobChat, "bob", base + 100, "a1");
    message(state, 1002, bobChat, "me", base + 200, "a2");
    state.addChat({carolChat, base + 1000 - 3 * day, "", false, {"me", "carol"}, {"carol", "me"}, {}});
    message(state, 1003, carolChat, "carol", base + 1000, "b1");
    message(state, 1004, carolChat, "me", base + 1000 + 7201, "b2");
}

class SkypeExtPluginTest : public skype_testing::SkypeExtPluginRig {};

TEST_F(SkypeExtPluginTest, TheStatusFollowsTheSkypeConnection) {
    useFileServer();
    startPlugin();
    EXPECT_EQ(plugin->status(), (ComponentStatus{StatusCode::LoggedOut, "Idle"}));
    EXPECT_EQ(plugin->getStatus().hook, (ComponentStatus{StatusCode::LoggedIn, "Idle"}));

    auto& client = connectClient(users);
    EXPECT_EQ(plugin->status(), (ComponentStatus{StatusCode::LoggedIn, "Idle"}));
    EXPECT_EQ(plugin->getStatus().history, (ComponentStatus{StatusCode::LoggedIn, "Idle"}));
    EXPECT_GE(tray.count("login succeeded"), 1) << "the core logged in again for the new connection";
    EXPECT_TRUE(log.contains("I Skype API connected, Skype ID: me"));

    client.logOut();
    ASSERT_TRUE(waitFor([&] { return tray.count("skype disconnected") == 1; }));
    EXPECT_EQ(plugin->status(), (ComponentStatus{StatusCode::LoggedOut, "Idle"}));
    EXPECT_TRUE(log.contains("I Skype API disconnected"));
}

TEST_F(SkypeExtPluginTest, MessagesSaidInAChatReachTheFileAsAChatOnceTheChatCloses) {
    useFileServer();
    startPlugin();
    auto& client = connectClient([](sim::SkypeState& state) {
        users(state);
        state.addChat({bobChat, base, "Plans", false, {"me", "bob"}, {"bob", "me"}, {}});
    });
    client.updateState([](sim::SkypeState& state) {
        message(state, 101, bobChat, "bob", base + 100, "Hello there");
        message(state, 102, bobChat, "me", base + 200, "Hi Bob");
    });
    client.sendChatMessageStatus(101, sim::MessageStatus::Read);
    client.sendChatMessageStatus(102, sim::MessageStatus::Sent);
    client.sendChatWindow(bobChat, false);

    const std::vector<std::string> chat{
        std::string(53, '-'), "Participants: bob",
        runtime::time(base + 100, 101).format(runtime::time::standardForm) + " > Hello there",
        runtime::time(base + 200, 102).format(runtime::time::standardForm) + " < Hi Bob"};
    EXPECT_TRUE(waitFor([&] {
        const auto lines = outLines();
        return lines.size() >= chat.size() && std::equal(chat.begin(), chat.end(), lines.end() - 4);
    })) << testing::PrintToString(outLines());
    EXPECT_TRUE(
        waitFor([&] { return log.contains("I force saving chat: " + chat[3].substr(0, 23) + "..."); }));
}

TEST_F(SkypeExtPluginTest, PastChatsAreExportedOnceInSegmentsAndResumedAfterARestart) {
    useFileServer();
    startPlugin();
    connectClient(pastChats);
    EXPECT_THAT(storedChats(), ElementsAre("--", "> a1", "< a2", "--", "> b1", "--", "< b2"));
    EXPECT_EQ(plugin->properties().getBookmark().seconds(), base + 1000 + 7201);

    restartPlugin();
    connectClient([](sim::SkypeState& state) {
        pastChats(state);
        state.addChat({"#me/$bob;3", base + 20000, "", false, {"me", "bob"}, {"bob"}, {}});
        message(state, 1005, "#me/$bob;3", "bob", base + 20000, "c1");
    });
    EXPECT_THAT(storedChats(), ElementsAre("--", "> c1"));
    EXPECT_EQ(plugin->properties().getBookmark().seconds(), base + 20000);
}

TEST_F(SkypeExtPluginTest, OfflineModeStoresNothingAndOnlyMovesTheChatBookmark) {
    useOfflineMode();
    startPlugin();
    connectClient(pastChats);
    EXPECT_EQ(plugin->properties().getBookmark().seconds(), base + 1000 + 7201);
    EXPECT_TRUE(plugin->properties().getCallBookmark().isZero());
    EXPECT_FALSE(std::filesystem::exists(outFile));
    EXPECT_EQ(plugin->getStatus().server, (ComponentStatus{StatusCode::LoggedIn, "Idle"}));
}

TEST_F(SkypeExtPluginTest, AFullReloginStoresThroughTheServerTheSettingsNowName) {
    useFileServer();
    startPlugin();
    core::Properties& settings = plugin->properties();
    settings.setOutFile("");
    settings.setMailServer(settings.getMailServerFor(core::MailProvider::Offline));
    plugin->relogin(true);
    waitForSynchronisations(1);
    EXPECT_NE(dynamic_cast<core::NullServer*>(&plugin->server()), nullptr);
    EXPECT_EQ(plugin->getStatus().server, (ComponentStatus{StatusCode::LoggedIn, "Idle"}));

    connectClient(pastChats);
    EXPECT_THAT(storedChats(), ElementsAre());
    EXPECT_EQ(settings.getBookmark().seconds(), base + 1000 + 7201);
}

TEST_F(SkypeExtPluginTest, TheFourMenuItemsAreInstalledOnEachOfTwoClients) {
    useFileServer();
    startPlugin();
    auto& first = connectClient(users);
    auto& second = connectClient(users);
    const auto icon = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
                      "share/varnolt/icon24.png";
    std::ifstream iconFile(icon, std::ios::binary);
    std::string signature(8, '\0');
    iconFile.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n") << "Skype is pointed at a PNG that exists: " << icon;
    const struct {
        const char* id;
        sim::MenuContext context;
        const char* caption;
    } items[] = {
        {"varnoltmenu1", sim::MenuContext::Contact, "View past conversations on Server"},
        {"varnoltmenu2", sim::MenuContext::Chat, "View past conversations on Server"},
        {"varnoltmenu3", sim::MenuContext::Call, "View past conversations on Server"},
        {"varnoltmenu4", sim::MenuContext::Chat, "Save/Forward this chat"},
    };
    for (auto* client : {&first, &second}) {
        for (const auto& item : items) {
            SCOPED_TRACE(item.id);
            ASSERT_TRUE(waitFor([&] { return client->state().findMenuItem(item.id) != nullptr; }));
            const auto installed = *client->state().findMenuItem(item.id);
            EXPECT_EQ(installed.context, item.context);
            EXPECT_EQ(installed.caption, item.caption);
            EXPECT_EQ(installed.icon, icon.string());
        }
    }
}

TEST_F(SkypeExtPluginTest, AMenuClickReachesTheTrayWindow) {
    useFileServer();
    startPlugin();
    auto& client = connectClient(users);
    ASSERT_TRUE(waitFor([&] { return client.state().findMenuItem("varnoltmenu1") != nullptr; }));
    client.sendMenuClick({"varnoltmenu1", {"bob"}, sim::MenuContext::Contact, {}});
    EXPECT_TRUE(waitFor([&] { return tray.count("menu varnoltmenu1 by bob") == 1; }));
}

TEST_F(SkypeExtPluginTest, AClientWaitingForItsUserHasTheTrayAskForAuthorization) {
    useFileServer();
    timings.attachPendingMs = 100;
    startPlugin();
    auto& client = *clients.emplace_back(std::make_unique<sim::SkypeSimulator>());
    client.updateState(users);
    client.setAttachScript(sim::AttachScript::pendingThenSuccess(std::chrono::seconds(1)));
    client.broadcastApiAvailable();
    EXPECT_TRUE(waitFor([&] { return tray.count("skype authorization") >= 1; }));
    EXPECT_TRUE(waitFor([&] { return tray.count("connect dialog closed") == 1; }));
}

TEST_F(SkypeExtPluginTest, ForwardingResultsReachTheTrayWindow) {
    useFileServer();
    startPlugin();
    mailbox::IForwardingEventObserver& forwarding = *plugin;
    forwarding.onForwarded();
    forwarding.onForwardFailed("Failed to forward Skype chat.");
    EXPECT_EQ(tray.count("forwarded"), 1);
    EXPECT_EQ(tray.count("forward failed: Failed to forward Skype chat."), 1);
}

TEST_F(SkypeExtPluginTest, ThreeDisconnectionsWithinTwentySecondsStopTheWorkerUntilARestart) {
    useFileServer();
    startPlugin([] { return runtime::time(base, 0); });
    auto& client = connectClient(users);
    for (long lost = 1; lost <= 3; ++lost) {
        client.logOut();
        ASSERT_TRUE(waitFor([&] { return tray.count("skype disconnected") == lost; }));
        if (lost < 3) {
            client.broadcastApiAvailable();
            ASSERT_TRUE(waitFor([&] { return tray.count("connect dialog closed") == lost + 1; }));
        }
    }
    // The tray hears of the loss just before the guard counts it.
    EXPECT_TRUE(waitFor([&] {
        return plugin->status() ==
               ComponentStatus{StatusCode::CommunicationError, "Skype API runtime problem"};
    }));
    EXPECT_TRUE(log.contains("E ApiGuard::disconnect() attempt limit exceeded"));
    ASSERT_TRUE(waitFor([&] {
        plugin->history().open();
        return plugin->getStatus().history ==
               ComponentStatus{StatusCode::CommunicationError, "Skype API problem"};
    }));
    EXPECT_TRUE(client.attachedPrograms().empty());

    plugin->stop();
    startPlugin();
    EXPECT_TRUE(waitFor([&] { return plugin->status() == ComponentStatus{StatusCode::LoggedIn, "Idle"}; }));
}

TEST_F(SkypeExtPluginTest, AStopDuringTheExportEndsItWithoutStoringAnything) {
    useFileServer();
    startPlugin();
    auto& client = *clients.emplace_back(std::make_unique<sim::SkypeSimulator>());
    client.updateState([](sim::SkypeState& state) {
        users(state);
        state.addChat({bobChat, base, "", false, {"me", "bob"}, {"bob"}, {}});
        for (int32_t id = 1000; id < 1300; ++id)
            message(state, id, bobChat, "bob", base + id, "m" + std::to_string(id));
    });
    client.broadcastApiAvailable();
    ASSERT_TRUE(waitFor([&] { return client.findReceived("GET CHATMESSAGE 1020 ").has_value(); }));
    plugin->stop();
    EXPECT_TRUE(log.contains("W SkypeApi::doGetChats() terminated"));
    EXPECT_THAT(storedChats(), ElementsAre());
    EXPECT_EQ(onDisk("HISTORY", "bookmark"), "");
}

} // namespace
