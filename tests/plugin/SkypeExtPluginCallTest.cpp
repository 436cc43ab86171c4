#include "plugin/SkypeExtPlugin.h"

#include "tests/plugin/SkypeExtPluginRig.h"
#include "tests/skype/EngineWithClient.h"
#include "tests/support/run_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

using testing::ElementsAre;
using testing_support::waitFor;

namespace {

using core::RecordingDecision;

using skype_testing::bobCall;

void callWithBob(sim::SkypeState& state) {
    state.addUser({"me", "Me Myself"});
    state.addUser({"bob", "Bob Builder"});
    state.setCurrentUser("me");
    state.addChat({"#me/$bob;1", 1700000000, "Plans", false, {"me", "bob"}, {"bob"}, {}});
    state.addCall(skype_testing::ringingCallWithBob());
}

// Where a recording is stored, what the user decides, and what the core logs of it. Either way the call
// bookmark moves: the null server acknowledges, and a declined call needs no storing.
struct Outcome {
    std::string name;
    bool offline;
    RecordingDecision decision;
    std::string coreLine; // logged by the core on the way; empty: none looked for
};

class SkypeExtPluginCallTest : public skype_testing::SkypeExtPluginRig,
                               public testing::WithParamInterface<Outcome> {
protected:
    [[nodiscard]] static uint64_t outputSent(const sim::SkypeSimulator& client) {
        const auto stats = client.audioStats(bobCall, sim::AudioChannelKind::Output);
        return stats ? stats->bytesSent : 0;
    }

    // Records about a second of the call, as the tray window would start it, and ends the call.
    void recordACall() {
        if (GetParam().offline)
            useOfflineMode();
        else
            useFileServer();
        tray.decision = GetParam().decision;
        startPlugin();
        auto& client = connectClient(callWithBob);
        client.sendCallStatus(bobCall, sim::CallStatus::InProgress);
        ASSERT_TRUE(waitFor([&] { return log.contains("I call 8 started"); }));
        plugin->startRecording();
        ASSERT_TRUE(waitFor([&] { return outputSent(client) >= 32000; }));
        client.sendCallStatus(bobCall, sim::CallStatus::Finished);
        ASSERT_TRUE(waitFor([&] { return tray.count("call recorded") == 1; }));
    }
};

TEST_P(SkypeExtPluginCallTest, ARecordedCallPassesTheQueueOnceDecided) {
    ASSERT_NO_FATAL_FAILURE(recordACall());
    const auto call = tray.calls().at(0);
    ASSERT_EQ(call->recordingFiles.size(), 1u);
    const auto file = call->recordingFiles[0];
    EXPECT_EQ(file.parent_path(), callFolder / "me");
    EXPECT_EQ(file.filename().string(),
              call->startTime.format(runtime::time::fileNameForm) + " with bob.mp3");
    const auto decoded = testing_support::runProcess({"mpg123", "-q", "-s", "--mono", file.string()});
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_GT(decoded.output.size(), 16000u);

    EXPECT_TRUE(waitFor([&] { return plugin->properties().getCallBookmark() == call->startTime; }));
    if (!GetParam().coreLine.empty()) {
        EXPECT_TRUE(log.contains(GetParam().coreLine));
    }
    EXPECT_EQ(tray.count("call recorded"), 1) << "asked once; the decision then lets it pass";

    plugin->stop();
    EXPECT_TRUE(std::filesystem::exists(file)) << "recordings stay in the call folder";
}

INSTANTIATE_TEST_SUITE_P(
    Decisions, SkypeExtPluginCallTest,
    testing::Values(Outcome{"StoredInOfflineMode", true, RecordingDecision::Store, ""},
                    Outcome{"Declined", false, RecordingDecision::Declined,
                            "D CoreState::saveRecording() recording to server declined for this call"}),
    [](const testing::TestParamInfo<Outcome>& info) { return info.param.name; });

} // namespace
