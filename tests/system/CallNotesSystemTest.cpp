#include "runtime/base64.h"
#include "skype/SkypeProperties.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/support/run_process.h"
#include "tests/support/wait_for.h"
#include "tests/system/DemoSystem.h"

#include <gmock/gmock.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The top-level windows of the display in DISPLAY, found by title and closed the way a window manager
// closes them when the user clicks the title bar's close button (WM_DELETE_WINDOW): for a dialog, a
// Cancel.
class TopLevelWindows {
public:
    TopLevelWindows() : connection_(xcb_connect(nullptr, nullptr), &xcb_disconnect) {
        if (xcb_connection_has_error(connection_.get()))
            throw std::runtime_error("cannot connect to the X display");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    }

    // A window on screen with that title.
    [[nodiscard]] std::optional<xcb_window_t> shown(const std::string& title) {
        const auto tree =
            reply(xcb_query_tree_reply(connection_.get(), xcb_query_tree(connection_.get(), root_), nullptr));
        if (!tree)
            return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index)
            if (isViewable(children[index]) && titleOf(children[index]) == title)
                return children[index];
        return std::nullopt;
    }

    void close(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_.get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_.get());
    }

private:
    template <class Reply> static std::unique_ptr<Reply, decltype(&std::free)> reply(Reply* raw) {
        return {raw, &std::free};
    }

    [[nodiscard]] xcb_atom_t atom(const char* name) {
        const auto answer = reply(xcb_intern_atom_reply(
            connection_.get(), xcb_intern_atom(connection_.get(), 0, std::strlen(name), name), nullptr));
        return answer ? answer->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    [[nodiscard]] bool isViewable(xcb_window_t window) {
        const auto attributes = reply(xcb_get_window_attributes_reply(
            connection_.get(), xcb_get_window_attributes(connection_.get(), window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    [[nodiscard]] std::string titleOf(xcb_window_t window) {
        const auto property =
            reply(xcb_get_property_reply(connection_.get(),
                                         xcb_get_property(connection_.get(), 0, window, atom("_NET_WM_NAME"),
                                                          XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                         nullptr));
        if (!property)
            return {};
        return {static_cast<const char*>(xcb_get_property_value(property.get())),
                static_cast<size_t>(xcb_get_property_value_length(property.get()))};
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t root_ = 0;
};

// The real varnolt on a private display with a tray host, the simulator and a Dovecot account; calls go
// to the mailbox only and the user is asked for call notes.
class CallNotesSystemTest : public testing::Test {
protected:
    explicit CallNotesSystemTest(const char* scenario = "declined.scenario") : system(options(scenario)) {
        skype::SkypeProperties settings(system.settingsFile().string());
        settings.setCallNotes(true);
        settings.setRecordTargets(true, false);
        settings.close();
    }

    static demo::demo_options options(const char* scenario) {
        demo::demo_options options;
        options.varnolt = VARNOLT_PATH;
        options.skypesim = SKYPESIM_PATH;
        options.scenario = std::filesystem::path(VARNOLT_SOURCE_DIR) / "tests/system" / scenario;
        options.privateDisplay = true;
        return options;
    }

    [[nodiscard]] std::vector<std::filesystem::path> keptRecordings() const {
        std::vector<std::filesystem::path> files;
        const auto folder = system.callFolder() / "me";
        if (std::filesystem::is_directory(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().extension() == ".mp3")
                    files.push_back(entry.path());
        return files;
    }

    demo::DemoSystem system;
};

// Declining the upload is no delete: only the user removes a recording.
TEST_F(CallNotesSystemTest, CancelInTheCallNotesDialogKeepsTheRecordingInTheCallFolder) {
    TopLevelWindows windows;
    system.startSkype();
    system.startVarnolt();
    std::optional<xcb_window_t> dialog;
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            dialog = windows.shown("Varnolt - Call recorded");
            return dialog.has_value();
        },
        120s))
        << "no call-notes dialog; see " << system.logFile();
    testing_support::screenshot("call-notes-before-cancel");

    windows.close(*dialog);
    ASSERT_TRUE(
        testing_support::waitFor([&] { return !windows.shown("Varnolt - Call recorded").has_value(); }, 10s));
    ASSERT_TRUE(testing_support::waitFor([&] { return keptRecordings().size() == 1; }, 30s))
        << "the recording is not in the call folder";
    ASSERT_EQ(system.exitVarnolt(), 0);

    const auto kept = keptRecordings();
    ASSERT_EQ(kept.size(), 1u) << "still there after the exit";
    EXPECT_EQ(kept[0].filename().string().substr(19), " with bob.mp3");
    const auto decoded = testing_support::runProcess({"mpg123", "-q", "-s", "--mono", kept[0].string()});
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_GT(decoded.output.size(), 16000u) << "the call's audio";
    EXPECT_THAT(fileText(system.logFile()),
                testing::HasSubstr("recording not stored in the mailbox, kept in the call folder: " +
                                   kept[0].string()));
    EXPECT_EQ(system.countMails().calls, 0);

    // Kept is not stored: the export once Skype is back leaves the declined recording out too.
    system.startVarnolt();
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            if (!std::filesystem::exists(std::filesystem::path(system.logFile()) += ".old"))
                return false;
            const std::string log = fileText(system.logFile());
            const size_t connected = log.find("Skype API connected");
            return connected != std::string::npos &&
                   log.find("waiting for new chats/calls...", connected) != std::string::npos;
        },
        60s));
    ASSERT_EQ(system.exitVarnolt(), 0);
    EXPECT_EQ(system.countMails().calls, 0);
    EXPECT_EQ(keptRecordings(), kept);
}

// The chat menu's Save/Forward, answered by keyboard as a person would: the user's star and notes reach the
// mailbox, and the chat stored when it was closed gives way to the user's copy.
class SaveForwardSystemTest : public CallNotesSystemTest {
protected:
    SaveForwardSystemTest() : CallNotesSystemTest("save-forward.scenario") {}

    // The chats folder's mails as the independent reader sees them: "<flags>|<html>" each.
    [[nodiscard]] std::vector<std::string> storedChats() const {
        std::vector<std::string> chats;
        std::istringstream lines(system.readMailbox("records"));
        std::string flags;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("flags "))
                flags = runtime::base64Decode(line.substr(6));
            else if (line.starts_with("html "))
                chats.push_back(flags + "|" + runtime::base64Decode(line.substr(5)));
        }
        return chats;
    }
};

TEST_F(SaveForwardSystemTest, TheUsersStarAndNotesMakeTheChatsOneMail) {
    TopLevelWindows windows;
    system.startSkype();
    system.startVarnolt();
    ASSERT_TRUE(testing_support::waitFor([&] { return storedChats().size() == 1; }, 120s))
        << "the closed chat was not stored; see " << system.logFile();
    std::optional<xcb_window_t> dialog;
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            dialog = windows.shown("Varnolt - Save/Forward chat");
            return dialog.has_value();
        },
        60s));
    // The star takes the focus first; the notes are the fourth field; Tab leaves them for the Save button.
    const std::string window = std::to_string(*dialog);
    for (const std::vector<std::string>& step : std::vector<std::vector<std::string>>{
             {"xdotool", "windowfocus", "--sync", window},
             {"xdotool", "key", "--window", window, "space", "Tab", "Tab", "Tab"},
             {"xdotool", "type", "--window", window, "Bring coffee"},
             {"xdotool", "key", "--window", window, "Tab", "space"}})
        ASSERT_EQ(testing_support::runProcess(step).exitCode, 0) << step[1];
    testing_support::screenshot("save-forward-after-save");
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            const auto chats = storedChats();
            return chats.size() == 1 && chats[0].find("Flagged") != std::string::npos &&
                   chats[0].find("Bring coffee") != std::string::npos;
        },
        60s))
        << "one starred mail with the notes";
    EXPECT_EQ(system.exitVarnolt(), 0);
}

} // namespace
