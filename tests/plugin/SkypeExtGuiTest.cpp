#include "plugin/SkypeExtGui.h"

#include "core/TrayIndicator.h"

#include "tests/support/CapturedLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skype {
namespace {

using testing::ElementsAre;

// Notes the login results it is told.
class LoginObserver : public IGuiEventObserver {
public:
    void onLoginFailed(const std::string& error) override { calls.push_back("failed: " + error); }
    void onLoginSucceeded() override { calls.push_back("succeeded"); }
    void closeConnectDialog() override {}
    void onSkypeDisconnected() override {}
    void onMenuItemClicked(const std::string&, const std::string&, const core::ChatPtr&) override {}
    void onCallRecorded(const core::CallRecordPtr&) override {}
    void showSkypeAuthorization() override {}
    void onForwarded() override {}
    void onForwardFailed(const std::string&) override {}

    std::vector<std::string> calls;
};

class SkypeExtGuiTest : public testing::Test {
protected:
    void SetUp() override {
        tray.setSkypeConnected(true);
        tray.setMailConnected(true);
    }

    core::TrayIndicator tray;
    SkypeExtGui gui{tray};
};

TEST_F(SkypeExtGuiTest, ProgressIsShownWhileTheExportRuns) {
    const int idle = tray.state();
    const struct {
        int32_t percent;
        bool saving;
        std::string tooltip;
    } rows[] = {
        {0, true, "Varnolt\nStatus: Exporting chat history 0%"},
        {50, true, "Varnolt\nStatus: Exporting chat history 50%"},
        {100, false, "Varnolt\nStatus: Idle"},
    };
    testing_support::CapturedLog log;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.percent);
        gui.showProgress(row.percent);
        EXPECT_EQ(tray.state() != idle, row.saving);
        EXPECT_EQ(tray.tooltip(), row.tooltip);
    }
    EXPECT_TRUE(log.contains("D SkypeExtGui::showProgress() progress: 50"));
}

TEST_F(SkypeExtGuiTest, LoginResultsReachOnlyARegisteredObserver) {
    testing_support::CapturedLog log;
    LoginObserver observer;
    gui.loginFailed("before registering");
    gui.setObserver(&observer);
    gui.loginFailed("Invalid credentials");
    gui.loginSucceed();
    gui.setObserver(nullptr);
    gui.loginSucceed();
    EXPECT_THAT(observer.calls, ElementsAre("failed: Invalid credentials", "succeeded"));
    EXPECT_TRUE(log.contains("I SkypeExtGui::loginFailed() Invalid credentials"));
    EXPECT_EQ(log.count("I SkypeExtGui::loginSucceed()"), 2);
}

} // namespace
} // namespace skype
