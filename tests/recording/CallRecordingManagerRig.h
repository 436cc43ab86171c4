#pragma once

#include "core/TrayIndicator.h"
#include "recording/CallRecordingManager.h"
#include "recording/ICallRecordingManagerHandler.h"
#include "skype/SkypeProperties.h"

#include "tests/skype/EngineWithClient.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace recording_testing {

using recording::CallRecordingManager;
using recording::ICallRecordingManagerHandler;

inline constexpr int32_t samplesPerSecond = 16000;

// The call records the manager hands on, in order.
class FinishedCalls : public ICallRecordingManagerHandler {
public:
    void onRecordingFinished(const core::CallRecordPtr& call) override {
        std::scoped_lock lock(lock_);
        calls_.push_back(call);
    }
    [[nodiscard]] std::vector<core::CallRecordPtr> calls() const {
        std::scoped_lock lock(lock_);
        return calls_;
    }

private:
    mutable std::mutex lock_;
    std::vector<core::CallRecordPtr> calls_;
};

// Beside the client's call 5 with Bob (incoming, conference participants Bob and Carol on a phone line).
inline void addCalls(sim::SkypeState& state) {
    sim::Call call;
    call.id = 6;
    call.partnerHandle = "carol";
    call.partnerDisplayName = "Carol Café";
    call.status = sim::CallStatus::InProgress;
    call.type = sim::CallType::OutgoingP2p;
    state.addCall(call);
    call.id = 7;
    call.partnerHandle = "+15550100";
    call.partnerDisplayName = "Dave's phone";
    call.type = sim::CallType::IncomingPstn;
    state.addCall(call);
}

[[nodiscard]] inline size_t decodedSamples(const std::filesystem::path& file) {
    const auto decoded = testing_support::runProcess({"mpg123", "-q", "-s", "--mono", file.string()});
    EXPECT_EQ(decoded.exitCode, 0) << file;
    return decoded.output.size() / 2;
}

[[nodiscard]] inline sim::AudioPlan fastTone(double frequency, std::chrono::milliseconds length,
                                             std::vector<size_t> chunks) {
    return {sim::AudioSignal::tone(frequency, length), sim::Pace::Fast, std::move(chunks), {}};
}

// A manager on a real engine attached to a simulated client over a private bus; recordings go into a
// folder of the test.
class CallRecordingManagerRig : public testing::Test {
protected:
    void SetUp() override {
        settings.setCallFolder(dir / "calls");
        client.skype.updateState(addCalls);
        core::TrayIndicator::instance().setSkypeConnected(true);
        core::TrayIndicator::instance().setMailConnected(true);
    }

    [[nodiscard]] std::shared_ptr<CallRecordingManager::Conference> recordingConference() {
        manager.startRecording();
        auto conference = manager.conferenceInProgress();
        EXPECT_TRUE(conference && conference->isRecording());
        return conference;
    }
    [[nodiscard]] long commandsStarting(const std::string& prefix) const {
        long count = 0;
        for (const auto& command : client.commandsFrom(0))
            count += command.starts_with(prefix) ? 1 : 0;
        return count;
    }
    // Ends the call's audio as Skype does when the call ends, and waits until the receivers read it all.
    void endAudio(int32_t callId) {
        const auto closes = log.countMentioning("handle_read() socket close");
        client.skype.sendCallStatus(callId, sim::CallStatus::Finished);
        ASSERT_TRUE(testing_support::waitFor(
            [&] { return log.countMentioning("handle_read() socket close") == closes + 2; }));
    }
    void awaitWholeSignal(int32_t callId) {
        ASSERT_TRUE(testing_support::waitFor([&] {
            const auto mic = client.skype.audioStats(callId, sim::AudioChannelKind::Microphone);
            const auto output = client.skype.audioStats(callId, sim::AudioChannelKind::Output);
            return mic && output && mic->finished && output->finished;
        }));
    }

    testing_support::CapturedLog log;
    testing_support::temp_dir dir;
    skype::SkypeProperties settings{(dir / "varnolt.ini").string()};
    skype_testing::EngineWithClient client;
    FinishedCalls finished;
    CallRecordingManager manager{client.engine.instances().at(0), finished, settings};
};

} // namespace recording_testing
