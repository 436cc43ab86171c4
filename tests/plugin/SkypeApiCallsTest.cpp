#include "plugin/SkypeApi.h"

#include "recording/RecordingFolders.h"
#include "recording/mp3_duration.h"
#include "runtime/files.h"
#include "runtime/folders.h"
#include "tests/plugin/Mp3Files.h"
#include "tests/plugin/SkypeApiFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

using skype_testing::recordingName;
using skype_testing::writeMp3;
using testing::ElementsAre;

namespace {

const runtime::time bookmark(1700000000, 0);
const runtime::time before = bookmark.subtract(runtime::time_span(60, 0));
const runtime::time later = bookmark.add(runtime::time_span(60, 0));
const runtime::time latest = bookmark.add(runtime::time_span(120, 0));

class SkypeApiCallsTest : public skype_testing::SkypeApiFixture {
protected:
    [[nodiscard]] std::filesystem::path usersFolder() const { return dir / "calls" / "me"; }
    [[nodiscard]] static std::filesystem::path temporaryFolder() {
        return recording::temporaryRecordingsFolder();
    }
    static void touch(const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
};

TEST_F(SkypeApiCallsTest, RecordingsOfTheUsersAndTheTemporaryFolderBecomeCallsInTimeOrder) {
    std::filesystem::create_directories(usersFolder());
    const auto part1 = usersFolder() / recordingName(later, "bob", "01");
    const auto part2 = usersFolder() / recordingName(later, "bob", "02");
    writeMp3(part1, 2);
    writeMp3(part2, 1);
    writeMp3(usersFolder() / recordingName(before, "dave"), 1);
    const auto waiting = temporaryFolder() / recordingName(latest, "carol");
    writeMp3(waiting, 1);
    connect();

    EXPECT_EQ(api.getCallCount(bookmark), 2);
    const auto calls = api.getCalls(bookmark, 10);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]->startTime, later);
    EXPECT_THAT(calls[0]->recordingFiles, ElementsAre(std::filesystem::path(), part1, part2));
    EXPECT_EQ(calls[0]->durationSeconds, 3);
    EXPECT_EQ(calls[0]->participants.identifierList(), "bob");
    EXPECT_THAT(calls[1]->recordingFiles, ElementsAre(waiting));
    EXPECT_EQ(api.getCalls(bookmark, 1).size(), 1u);

    // The index stays until it is cleared.
    writeMp3(usersFolder() / recordingName(latest, "erin"), 1);
    EXPECT_EQ(api.getCallCount(bookmark), 2);
    api.clearCallCache();
    EXPECT_EQ(api.getCallCount(bookmark), 3);
}

TEST_F(SkypeApiCallsTest, ShutdownKeepsUnstoredTemporaryRecordingsInTheUsersFolder) {
    settings.setCallBookmark(bookmark);
    const auto stored = recordingName(before, "dave");
    const auto unstored = recordingName(later, "bob");
    const auto unstoredPart = recordingName(later, "bob", "01");
    for (const auto& name : {stored, unstored, unstoredPart})
        touch(temporaryFolder() / name);
    connect();

    api.stop();

    EXPECT_FALSE(std::filesystem::exists(runtime::tempFolder() / "skype_calls"));
    EXPECT_TRUE(std::filesystem::exists(usersFolder() / unstored));
    EXPECT_TRUE(std::filesystem::exists(usersFolder() / unstoredPart));
    EXPECT_FALSE(std::filesystem::exists(usersFolder() / stored));
}

TEST_F(SkypeApiCallsTest, WithoutAConnectedUserUnstoredRecordingsGoToTheCallFolder) {
    settings.setCallBookmark(bookmark);
    const auto unstored = recordingName(later, "bob");
    touch(temporaryFolder() / unstored);
    listener.acceptConnections = false;
    connect();

    api.stop();

    EXPECT_TRUE(std::filesystem::exists(dir / "calls" / unstored));
    EXPECT_FALSE(std::filesystem::exists(temporaryFolder() / unstored));
}

TEST_F(SkypeApiCallsTest, AFailedMoveKeepsTheTemporaryRecordings) {
    settings.setCallBookmark(bookmark);
    const auto unstored = recordingName(later, "bob");
    touch(temporaryFolder() / unstored);
    // The user's folder already holds a different file of that name.
    std::filesystem::create_directories(usersFolder());
    std::ofstream(usersFolder() / unstored) << "older";
    connect();

    api.stop();

    EXPECT_TRUE(std::filesystem::exists(temporaryFolder() / unstored));
    EXPECT_EQ(log.countMentioning("E SkypeApi::onUninitialize() exception: recording already exists"), 1);
}

TEST_F(SkypeApiCallsTest, TheRecordingCommandsRecordTheCallInProgress) {
    skype.updateState([](sim::SkypeState& state) {
        sim::Call call;
        call.id = 5;
        call.partnerHandle = "bob";
        call.partnerDisplayName = "Bob Builder";
        state.addCall(call);
    });
    // Spoken in real time: sent at full speed, the audio could still wait unread in the sockets when the
    // recording is stopped, and what was never read is not recorded.
    for (const auto kind : {sim::AudioChannelKind::Microphone, sim::AudioChannelKind::Output})
        skype.setCallAudio(
            5, kind, {sim::AudioSignal::tone(440, std::chrono::seconds(2)), sim::Pace::RealTime, {640}, {}});
    connect();
    skype.sendCallStatus(5, sim::CallStatus::InProgress);
    ASSERT_TRUE(
        testing_support::waitFor([&] { return log.countMentioning("conference opened, id: 5") == 1; }));

    api.startRecording();
    ASSERT_TRUE(testing_support::waitFor([&] {
        const auto mic = skype.audioStats(5, sim::AudioChannelKind::Microphone);
        const auto output = skype.audioStats(5, sim::AudioChannelKind::Output);
        return mic && output && mic->finished && output->finished;
    }));
    api.stopRecording();

    ASSERT_TRUE(testing_support::waitFor([&] { return listener.count("call recorded 5") == 1; }));
    const auto files = runtime::listFiles(usersFolder(), "*.mp3");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_GE(recording::mp3_duration(usersFolder() / files[0]), 1);
    EXPECT_TRUE(log.contains("I SkypeApi::startRecording()"));
    EXPECT_TRUE(log.contains("I SkypeApi::stopRecording()"));
}

} // namespace
