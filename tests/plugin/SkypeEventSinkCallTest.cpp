#include "plugin/SkypeEventSink.h"

#include "recording/Conference.h"

#include "tests/plugin/SinkRig.h"
#include "tests/skype/EngineWithClient.h"
#include "tests/skype/RecordingEvents.h"
#include "tests/support/run_process.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

using skype_testing::bobCall;

// The engine's events, keeping the call records they carried.
class CallKeepingEvents : public skype_testing::RecordingEvents {
public:
    void onCallRecorded(const core::CallRecordPtr& call) override {
        {
            std::lock_guard lock(lock_);
            calls_.push_back(call);
        }
        RecordingEvents::onCallRecorded(call);
    }

    [[nodiscard]] std::vector<core::CallRecordPtr> calls() const {
        std::lock_guard lock(lock_);
        return calls_;
    }

private:
    mutable std::mutex lock_;
    std::vector<core::CallRecordPtr> calls_;
};

// The object-model client plus a call with Bob alone.
void populate(sim::SkypeState& state) {
    skype_testing::populateClient(state);
    state.addCall(skype_testing::ringingCallWithBob());
}

// Recordings go into a folder of the test.
class SkypeEventSinkCallTest : public skype_testing::SinkRig<CallKeepingEvents> {
protected:
    void SetUp() override {
        settings.setCallFolder(dir / "calls");
        attach(populate);
    }
    [[nodiscard]] recording::CallRecordingManager& callRecorder() const {
        return dynamic_cast<skype::SkypeEventSinkBase&>(*engine.sinks().at(0)).callRecorder();
    }
    // Bob's call in progress and recording, with his chat known to the sink.
    void recordBobsCall() {
        skype.sendChatMessageStatus(42, sim::MessageStatus::Read);
        skype.sendCallStatus(bobCall, sim::CallStatus::InProgress);
        settle();
        callRecorder().startRecording();
        const auto conference = callRecorder().conferenceInProgress();
        ASSERT_TRUE(conference && conference->isRecording());
        file = conference->outputFile();
    }
    void expectRecordOfBobsCall() {
        const auto calls = events.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_THAT(calls[0]->recordingFiles, ElementsAre(file));
        EXPECT_EQ(calls[0]->participants.identifierList(), "bob");
        ASSERT_NE(calls[0]->chat, nullptr) << "the chat with Bob during the call";
        EXPECT_EQ(calls[0]->chat->topic(), "Weekend plans");
        const auto decoded = testing_support::runProcess({"mpg123", "-q", "-s", "--mono", file.string()});
        EXPECT_EQ(decoded.exitCode, 0);
        EXPECT_GT(decoded.output.size(), 0u);
    }

    std::filesystem::path file;
};

TEST_F(SkypeEventSinkCallTest, CallsGoToTheRecorderOnlyWhenCallsAreKeptSomewhere) {
    struct Row {
        std::string name;
        bool toMailbox;
        bool onDisk;
        core::MailProvider provider;
        bool handled;
    };
    const std::vector<Row> rows{
        {"kept nowhere", false, false, core::MailProvider::Gmail, false},
        {"to the mailbox", true, false, core::MailProvider::Gmail, true},
        {"on disk", false, true, core::MailProvider::Gmail, true},
        {"no mailbox", false, false, core::MailProvider::Offline, true},
    };
    long handled = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        settings.setRecordToServer(row.toMailbox);
        settings.setRecordTargets(row.toMailbox, row.onDisk);
        settings.setMailServer(settings.getMailServerFor(row.provider));
        skype.sendCallStatus(17, sim::CallStatus::Ringing);
        skype.sendCallStatus(bobCall, sim::CallStatus::InProgress);
        skype.sendCallStatus(bobCall, sim::CallStatus::Finished);
        settle();
        handled += row.handled ? 1 : 0;
        EXPECT_EQ(log.count("I call 8 started"), handled);
        EXPECT_EQ(log.count("I conference closed, id: 8"), handled);
    }
    EXPECT_FALSE(log.contains("I call 17 started"));
}

TEST_F(SkypeEventSinkCallTest, AFinishedRecordingCarriesACopyOfTheChatWithTheSameParticipants) {
    recordBobsCall();
    skype.sendCallStatus(bobCall, sim::CallStatus::Finished);
    ASSERT_TRUE(testing_support::waitFor([&] { return events.count("call recorded 5") == 1; }));
    expectRecordOfBobsCall();
    const auto calls = events.calls();
    EXPECT_EQ(calls[0]->direction, core::CallDirection::Outgoing);
    EXPECT_EQ(calls[0]->chat->copyMessages().size(), 1u);
}

// Every status after which a call carries no audio closes its recording, so the next call starts afresh.
class SkypeEventSinkCallEndTest : public SkypeEventSinkCallTest,
                                  public testing::WithParamInterface<sim::CallStatus> {};

TEST_P(SkypeEventSinkCallEndTest, EndsTheRecordingOfTheCall) {
    recordBobsCall();
    skype.sendCallStatus(bobCall, GetParam());
    ASSERT_TRUE(testing_support::waitFor([&] { return events.count("call recorded 5") == 1; }));
    expectRecordOfBobsCall();
    EXPECT_EQ(callRecorder().conferenceInProgress(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Statuses, SkypeEventSinkCallEndTest,
                         testing::Values(sim::CallStatus::Finished, sim::CallStatus::Failed,
                                         sim::CallStatus::Missed, sim::CallStatus::Refused,
                                         sim::CallStatus::Busy, sim::CallStatus::Cancelled),
                         [](const testing::TestParamInfo<sim::CallStatus>& info) {
                             return std::string(sim::wordOf(info.param));
                         });

// How the client of a running recording goes away.
struct Leaving {
    std::string name;
    std::function<void(sim::SkypeSimulator&, skype::SkypeApiImpl&)> leave;
};

class SkypeEventSinkLeavingTest : public SkypeEventSinkCallTest,
                                  public testing::WithParamInterface<Leaving> {};

TEST_P(SkypeEventSinkLeavingTest, ARecordingStillRunningIsFinishedAndHandedOn) {
    recordBobsCall();
    ASSERT_TRUE(testing_support::waitFor([&] {
        const auto stats = skype.audioStats(bobCall, sim::AudioChannelKind::Output);
        return stats && stats->bytesSent >= 16000;
    }));
    GetParam().leave(skype, engine);
    ASSERT_TRUE(testing_support::waitFor([&] { return events.count("call recorded 5") == 1; }));
    expectRecordOfBobsCall();
}

INSTANTIATE_TEST_SUITE_P(
    TheClientGoes, SkypeEventSinkLeavingTest,
    testing::Values(Leaving{"LogsOut",
                            [](sim::SkypeSimulator& client, skype::SkypeApiImpl&) { client.logOut(); }},
                    Leaving{"Vanishes",
                            [](sim::SkypeSimulator& client, skype::SkypeApiImpl& engine) {
                                const auto window = client.windowHandle();
                                client.vanish();
                                // What the transport reports once the client's bus name is gone.
                                engine.OnAttachmentStatus(window, skype::AttachStatus::NotAvailable);
                            }},
                    Leaving{"ProgramStops", [](sim::SkypeSimulator&,
                                               skype::SkypeApiImpl& engine) { engine.onUninitialize(); }}),
    [](const testing::TestParamInfo<Leaving>& info) { return info.param.name; });

} // namespace
