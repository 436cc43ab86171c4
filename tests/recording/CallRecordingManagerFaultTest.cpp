#include "recording/CallRecordingManager.h"

#include "tests/recording/CallRecordingManagerRig.h"
#include "tests/support/tmpfs_mount.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace recording {
namespace {

using namespace recording_testing;

class CallRecordingManagerFaultTest : public CallRecordingManagerRig {};

// The call folder's disk fills up in the middle of a call: Skype's audio is still taken to its end, the
// recording stops when the call does, its call record is handed on, and what was written decodes.
TEST_F(CallRecordingManagerFaultTest, AFullDiskEndsTheRecordingCleanlyAndItsCallRecordIsHandedOn) {
    // 32 kbit/s writes 4000 bytes a second: 64 KiB hold about 16 of the 30 seconds.
    testing_support::tmpfs_mount disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs a tmpfs mounted by the test (root with mount permission): "
                     << disk.error();
    settings.setCallFolder(disk.path());
    settings.setQuality(1);
    const auto length = std::chrono::seconds(30);
    client.skype.setCallAudio(5, sim::AudioChannelKind::Microphone, fastTone(440, length, {640}));
    client.skype.setCallAudio(5, sim::AudioChannelKind::Output, fastTone(660, length, {640}));
    manager.OnCallStarted(5);
    const auto conference = recordingConference();
    const auto file = conference->outputFile();
    ASSERT_EQ(file.parent_path().parent_path(), disk.path());

    awaitWholeSignal(5);
    endAudio(5);
    manager.OnCallFinished(5);

    EXPECT_FALSE(conference->isRecording());
    ASSERT_EQ(finished.calls().size(), 1u);
    EXPECT_THAT(finished.calls()[0]->recordingFiles, testing::ElementsAre(file));
    const size_t decoded = decodedSamples(file);
    EXPECT_GT(decoded, 10u * samplesPerSecond);
    EXPECT_LT(decoded, 20u * samplesPerSecond) << "the disk was not full";
}

} // namespace
} // namespace recording
