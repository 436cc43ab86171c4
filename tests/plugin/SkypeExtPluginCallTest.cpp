#include "plugin/SkypeExtPlugin.h"

#include "recording/RecordingFolders.h"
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
// bookmark moves: the null server acknowledges, and a declined call needs no storing. Either way the
// recording ends up in the user's call folder: declining the mailbox never deletes it.
struct Outcome {
    std::string name;
    bool offline;
    RecordingDecision decision;
    std::string coreLine; // the start of a line logged on the way; empty: none looked for
    bool recordLocally = true;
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
        else if (GetParam().recordLocally)
            useFileServer();
        else
            useSettings("record_locally=false\n[DEBUG]\noutfile=" + outFile.string() + "\n");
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

TEST_P(SkypeExtPluginCallTest, ARecordedCallPassesTheQueueOnceDecidedAndStaysInTheCallFolder) {
    ASSERT_NO_FATAL_FAILURE(recordACall());
    const auto call = tray.calls().at(0);
    ASSERT_EQ(call->recordingFiles.size(), 1u);
    const auto file = call->recordingFiles[0];
    EXPECT_EQ(file.parent_path(),
              GetParam().recordLocally ? callFolder / "me" : recording::temporaryRecordingsFolder());
    EXPECT_EQ(file.filename().string(),
              call->startTime.format(runtime::time::fileNameForm) + " with bob.mp3");

    EXPECT_TRUE(waitFor([&] { return plugin->properties().getCallBookmark() == call->startTime; }));
    if (!GetParam().coreLine.empty()) {
        EXPECT_TRUE(waitFor([&] { return log.countMentioning(GetParam().coreLine) > 0; }));
    }
    EXPECT_EQ(tray.count("call recorded"), 1) << "asked once; the decision then lets it pass";
    const auto kept = callFolder / "me" / file.filename();
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(kept); })) << kept;
    const auto decoded = testing_support::runProcess({"mpg123", "-q", "-s", "--mono", kept.string()});
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_GT(decoded.output.size(), 16000u);

    plugin->stop();
    EXPECT_TRUE(std::filesystem::exists(kept)) << "recordings stay in the call folder";
}

INSTANTIATE_TEST_SUITE_P(
    Decisions, SkypeExtPluginCallTest,
    testing::Values(Outcome{"StoredInOfflineMode", true, RecordingDecision::Store, ""},
                    Outcome{"Declined", false, RecordingDecision::Declined,
                            "D CoreState::saveRecording() recording to server declined for this call"},
                    Outcome{"DeclinedWhileCallsGoToTheMailboxOnly", false, RecordingDecision::Declined,
                            "N recording not stored in the mailbox, kept in the call folder: ", false}),
    [](const testing::TestParamInfo<Outcome>& info) { return info.param.name; });

} // namespace
