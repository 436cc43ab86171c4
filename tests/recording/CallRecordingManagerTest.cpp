#include "recording/CallRecordingManager.h"

#include "core/TrayIndicator.h"
#include "recording/Encoder.h"
#include "recording/ICallRecordingManagerHandler.h"
#include "recording/mp3_duration.h"
#include "runtime/folders.h"
#include "skype/ProductTexts.h"
#include "skype/SkypeProperties.h"

#include "tests/recording/AudioPeers.h"
#include "tests/recording/CallRecordingManagerRig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

namespace recording {
namespace {

using testing::ElementsAre;
using namespace recording_testing;

class CallRecordingManagerTest : public CallRecordingManagerRig {};

TEST_F(CallRecordingManagerTest, ACallInProgressIsRecordedIntoADecodableMp3AndACallRecord) {
    client.skype.setCallAudio(5, sim::AudioChannelKind::Microphone,
                              fastTone(440, std::chrono::seconds(3), {640, 333}));
    client.skype.setCallAudio(5, sim::AudioChannelKind::Output,
                              fastTone(660, std::chrono::seconds(3), {1600}));
    manager.OnCallStarted(5);
    const auto conference = recordingConference();
    const auto file = conference->outputFile();
    EXPECT_EQ(file, dir / "calls" / "me" /
                        (conference->startTime().format(runtime::time::fileNameForm) + " with bob.mp3"));
    EXPECT_EQ(core::TrayIndicator::instance().state(), 2) << "recording";
    awaitWholeSignal(5);
    endAudio(5);
    manager.OnCallFinished(5);

    ASSERT_EQ(finished.calls().size(), 1u);
    const auto& call = *finished.calls()[0];
    EXPECT_EQ(call.callId, 5);
    EXPECT_EQ(call.startTime, conference->startTime());
    EXPECT_THAT(call.recordingFiles, ElementsAre(file));
    EXPECT_EQ(call.direction, core::CallDirection::Incoming);
    EXPECT_EQ(call.chat, nullptr);
    EXPECT_EQ(call.participants.identifierList(), "bob, carol");
    EXPECT_EQ(call.participants.displayList(), "Bob Builder, Carol  Café");
    EXPECT_THAT(call.participants.others()[0].groups, ElementsAre("Family"));
    EXPECT_EQ(call.participants.ownUser().identifier, "me");
    EXPECT_EQ(call.participants.ownUser().displayName, "Me Myself");
    EXPECT_NEAR(static_cast<double>(decodedSamples(file)), 3.0 * samplesPerSecond, samplesPerSecond);
    EXPECT_NEAR(mp3_duration(file), 3, 1);
    EXPECT_FALSE(conference->isRecording());
    EXPECT_EQ(manager.conferenceInProgress(), nullptr);

    EXPECT_EQ(commandsStarting("ALTER CALL 5 SET_CAPTURE_MIC PORT=\"" +
                               std::to_string(conference->micPort()) + "\""),
              1);
    EXPECT_EQ(commandsStarting("ALTER CALL 5 SET_OUTPUT SOUNDCARD=\"default\", PORT=\"" +
                               std::to_string(conference->outputPort()) + "\""),
              1);
    EXPECT_EQ(
        commandsStarting(std::string("CHATMESSAGE #me/$bob;1 /me ") + skype::product_texts::recordingNotice),
        2)
        << "for the call and for Bob as a participant; Carol is on a phone line";
    EXPECT_EQ(commandsStarting("CHAT CREATE carol"), 0);
    for (const auto* line : {"I call 5 started", "I conference opened, id: 5, type: 1", "I call 5 finished",
                             "I conference closed, id: 5"})
        EXPECT_TRUE(log.contains(line)) << line;
}

TEST_F(CallRecordingManagerTest, WithStereoChosenMyVoiceIsLeftAndTheOtherSideRight) {
    settings.setRecordStereo(true);
    client.skype.setCallAudio(5, sim::AudioChannelKind::Microphone,
                              fastTone(440, std::chrono::seconds(2), {640}));
    client.skype.setCallAudio(5, sim::AudioChannelKind::Output,
                              fastTone(660, std::chrono::seconds(2), {640}));
    manager.OnCallStarted(5);
    const auto file = recordingConference()->outputFile();
    awaitWholeSignal(5);
    endAudio(5);
    manager.OnCallFinished(5);

    const auto frames = decode(file, true);
    EXPECT_NEAR(static_cast<double>(frames.size()), 2 * 2.0 * samplesPerSecond, samplesPerSecond);
    const auto left = side(frames, 0);
    const auto right = side(frames, 1);
    EXPECT_GT(toneLevel(left, 440), 10 * toneLevel(left, 660));
    EXPECT_GT(toneLevel(right, 660), 10 * toneLevel(right, 440));
}

TEST_F(CallRecordingManagerTest, ASecondCallJoinsTheConferenceAndItsEndDoesNotCloseIt) {
    manager.OnCallStarted(5);
    const auto conference = recordingConference();
    manager.OnCallStarted(6);
    manager.OnCallStarted(6);
    EXPECT_EQ(log.count("I call 6 started"), 1) << "a known call is not added twice";
    EXPECT_EQ(manager.conferenceInProgress(), conference);
    EXPECT_EQ(commandsStarting("CHAT CREATE carol"), 1) << "told at once since the conference records";

    manager.OnCallFinished(6);
    EXPECT_EQ(manager.conferenceInProgress(), conference);
    EXPECT_TRUE(conference->isRecording());
    EXPECT_TRUE(finished.calls().empty());

    manager.OnCallFinished(5);
    ASSERT_EQ(finished.calls().size(), 1u);
    EXPECT_EQ(finished.calls()[0]->participants.identifierList(), "bob, carol");
    EXPECT_EQ(finished.calls()[0]->direction, core::CallDirection::Incoming) << "from the first call";
    EXPECT_FALSE(log.contains("I conference opened, id: 6, type: 2"));

    manager.OnCallFinished(6);
    EXPECT_TRUE(log.contains("E CallRecordingManager::OnCallFinished() coudn't find call 6 registered"));
}

// A client that vanishes never says the call finished: the call must not stay open in the tray, or the
// next call is never asked about.
TEST_F(CallRecordingManagerTest, AClientGoneDuringACallEndsTheConferenceAndHandsOnItsRecording) {
    manager.OnCallStarted(5);
    const auto conference = recordingConference();
    ASSERT_TRUE(core::TrayIndicator::instance().callActive());

    manager.stopAll();
    EXPECT_FALSE(core::TrayIndicator::instance().callActive());
    EXPECT_NE(core::TrayIndicator::instance().state(), 2) << "not recording";
    ASSERT_EQ(finished.calls().size(), 1u);
    EXPECT_THAT(finished.calls()[0]->recordingFiles, ElementsAre(conference->outputFile()));
    EXPECT_EQ(manager.conferenceInProgress(), nullptr);

    manager.OnCallStarted(6);
    EXPECT_TRUE(core::TrayIndicator::instance().callActive());
    EXPECT_NE(manager.conferenceInProgress(), conference) << "a new conference";
}

TEST_F(CallRecordingManagerTest, AConferenceRecordsAgainIntoANewFileWhileItsCallGoesOn) {
    manager.OnCallStarted(5);
    const auto conference = recordingConference();
    const auto first = conference->outputFile();
    conference->stopRecording();
    conference->stopRecording();
    ASSERT_EQ(finished.calls().size(), 1u) << "stopping a conference that does not record does nothing";

    manager.startRecording();
    EXPECT_TRUE(conference->isRecording());
    EXPECT_NE(conference->outputFile(), first);
    EXPECT_GT(conference->startTime(), finished.calls()[0]->startTime);
    conference->stopRecording();

    ASSERT_EQ(finished.calls().size(), 2u);
    EXPECT_THAT(finished.calls()[1]->recordingFiles, ElementsAre(conference->outputFile()));
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(conference->outputFile()));
    EXPECT_EQ(finished.calls()[1]->startTime, conference->startTime());
}

TEST_F(CallRecordingManagerTest, TheAudioTakenElsewhereIsRedirectedBackAndTheMixerStartsOver) {
    manager.OnCallStarted(5);
    const auto conference = recordingConference();
    ASSERT_TRUE(
        testing_support::waitFor([&] { return log.contains("I Recorder::check_audio_ports(): ENTER"); }));
    client.skype.addFault(
        {"GET CALL 5 CAPTURE_MIC", sim::FaultKind::Replace, {}, "{id} CALL 5 CAPTURE_MIC PORT=\"4321\"", 1});
    ASSERT_TRUE(
        testing_support::waitFor([&] { return commandsStarting("ALTER CALL 5 SET_CAPTURE_MIC") == 2; }));
    EXPECT_EQ(log.count("W Recorder::check_audio_ports(): redirection!"), 1);
    ASSERT_TRUE(testing_support::waitFor([&] { return commandsStarting("ALTER CALL 5 SET_OUTPUT") == 2; }));
    EXPECT_EQ(log.count("I Mixer::start()"), 2);

    // Skype clears the capture device while it moves the call's audio; the check goes on and still sees
    // the next redirection.
    for (const char* cleared : {"{id} CALL 5 CAPTURE_MIC", "{id} CALL 5 CAPTURE_MIC SOUNDCARD=\"default\""})
        client.skype.addFault({"GET CALL 5 CAPTURE_MIC", sim::FaultKind::Replace, {}, cleared, 1});
    client.skype.addFault(
        {"GET CALL 5 CAPTURE_MIC", sim::FaultKind::Replace, {}, "{id} CALL 5 CAPTURE_MIC PORT=\"4322\"", 1});
    ASSERT_TRUE(
        testing_support::waitFor([&] { return commandsStarting("ALTER CALL 5 SET_CAPTURE_MIC") == 3; }));
    EXPECT_EQ(log.count("W Recorder::check_audio_ports(): redirection!"), 2);
    EXPECT_FALSE(log.contains("I Recorder::check_audio_ports(): EXIT"));
    EXPECT_TRUE(conference->isRecording());

    client.skype.addFault(
        {"GET CALL 5 CAPTURE_MIC", sim::FaultKind::Replace, {}, "{id} ERROR 7 CALL: Invalid", 1});
    ASSERT_TRUE(testing_support::waitFor([&] {
        return log.contains("I Recorder::check_audio_ports(): EXIT");
    })) << "a failed request ends the check";
    EXPECT_TRUE(conference->isRecording());
}

// A person whose calls are never to be recorded is not told of a recording started by hand either.
TEST_F(CallRecordingManagerTest, TheNoticeGoesOnlyToSkypeCallsAndOnlyWhenSwitchedOn) {
    struct Row {
        std::string name;
        int32_t callId;
        bool notify;
        std::optional<skype::RecordRule> carolsRule;
        std::string chatCreate;
        long notices;
    };
    const std::vector<Row> rows{
        {"Skype call", 6, true, {}, "CHAT CREATE carol", 1},
        {"switched off", 6, false, {}, "CHAT CREATE carol", 0},
        {"phone call", 7, true, {}, "CHAT CREATE +15550100", 0},
        {"never for carol", 6, true, skype::RecordRule::Never, "CHAT CREATE carol", 0},
        {"always for carol", 6, true, skype::RecordRule::Always, "CHAT CREATE carol", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        settings.setRecordNotif(row.notify);
        settings.setRecordRule("carol", row.carolsRule);
        const auto before = commandsStarting(row.chatCreate);
        manager.OnCallStarted(row.callId);
        const auto conference = recordingConference();
        EXPECT_EQ(commandsStarting(row.chatCreate) - before, row.notices);
        manager.OnCallFinished(row.callId);
    }
    EXPECT_EQ(finished.calls().size(), rows.size());
    EXPECT_EQ(finished.calls()[2]->direction, core::CallDirection::Incoming);
    EXPECT_EQ(finished.calls()[2]->participants.identifierList(), "+15550100");
}

TEST_F(CallRecordingManagerTest, TheFolderFollowsWhereRecordingsAreKept) {
    struct Row {
        std::string name;
        bool onDisk;
        core::MailProvider provider;
        std::filesystem::path folder;
    };
    const std::vector<Row> rows{
        {"kept on disk", true, core::MailProvider::Gmail, dir / "calls" / "me"},
        {"mailbox only", false, core::MailProvider::Gmail, runtime::tempFolder() / "skype_calls"},
        {"no mailbox", false, core::MailProvider::Offline, dir / "calls" / "me"},
    };
    std::filesystem::remove_all(runtime::tempFolder() / "skype_calls");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        settings.setRecordTargets(true, row.onDisk);
        settings.setMailServer(settings.getMailServerFor(row.provider));
        manager.OnCallStarted(6);
        EXPECT_EQ(recordingConference()->outputFile().parent_path(), row.folder);
        manager.OnCallFinished(6);
    }
    EXPECT_EQ(log.countMentioning("D created temp directory: "), 1);
}

TEST_F(CallRecordingManagerTest, TheOutputMayReconnectOrConnectTwiceAndTheRecordingGoesOn) {
    manager.OnCallStarted(5);
    const auto conference = recordingConference();
    const auto output = [&] { return *client.skype.audioStats(5, sim::AudioChannelKind::Output); };
    const auto sentAfter = [&](uint64_t bytes) {
        return testing_support::waitFor([&] { return output().bytesSent >= bytes; });
    };
    ASSERT_TRUE(sentAfter(3200));
    ASSERT_TRUE(client.skype.reconnectAudio(5, sim::AudioChannelKind::Output));
    ASSERT_TRUE(testing_support::waitFor([&] { return output().connections == 2; }));
    // The closed connection's end may be read before or after the new one is taken; either way the new one
    // is taken before the output connects a second time.
    ASSERT_TRUE(testing_support::waitFor([&] { return log.count("I Stream_output::handle_accept()") == 2; }));
    ASSERT_TRUE(client.skype.connectAudioAgain(5, sim::AudioChannelKind::Output));
    ASSERT_TRUE(testing_support::waitFor([&] { return output().connections == 3; }));
    ASSERT_TRUE(sentAfter(output().bytesSent + 16000));
    EXPECT_EQ(log.count("I Stream_output::handle_accept()"), 3);
    EXPECT_TRUE(output().error.empty()) << output().error;
    conference->stopRecording();

    ASSERT_EQ(finished.calls().size(), 1u);
    EXPECT_GT(decodedSamples(conference->outputFile()), 8000u);
}

TEST_F(CallRecordingManagerTest, ALongRecordingIsSplitIntoPartsThatAllDecode) {
    auto server = settings.getMailServerFor(core::MailProvider::Custom);
    // 32 kbit/s is 4000 bytes a second: a part ends once 8000 bytes are written.
    server.recordingLimit = static_cast<int32_t>(Encoder::splitMargin + 8000);
    settings.setMailServer(server);
    settings.setQuality(1);
    // In real time, as Skype sends: audio that a loaded machine delays by more than 100 ms is out of step
    // and goes out unmixed, which would lengthen the recording.
    const auto length = std::chrono::seconds(3);
    const auto realTime = [&](double frequency) {
        return sim::AudioPlan{sim::AudioSignal::tone(frequency, length), sim::Pace::RealTime, {640}, {}};
    };
    client.skype.setCallAudio(5, sim::AudioChannelKind::Microphone, realTime(440));
    client.skype.setCallAudio(5, sim::AudioChannelKind::Output, realTime(660));
    manager.OnCallStarted(5);
    const auto file = recordingConference()->outputFile();
    awaitWholeSignal(5);
    endAudio(5);
    manager.OnCallFinished(5);

    ASSERT_EQ(finished.calls().size(), 1u);
    const auto& files = finished.calls()[0]->recordingFiles;
    ASSERT_THAT(files, ElementsAre(file, Encoder::partName(file, 1)));
    EXPECT_EQ(files[1].filename().string(), file.stem().string() + " 01.mp3");
    size_t total = 0;
    for (const auto& part : files)
        total += decodedSamples(part);
    EXPECT_NEAR(static_cast<double>(total), 3.0 * samplesPerSecond, samplesPerSecond / 2);
}

} // namespace
} // namespace recording
