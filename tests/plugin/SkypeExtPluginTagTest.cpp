#include "plugin/SkypeExtPlugin.h"

#include "tests/plugin/Mp3Files.h"
#include "tests/plugin/PluginSamples.h"
#include "tests/plugin/SkypeExtPluginImapRig.h"
#include "tests/support/id3_frames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

using testing_support::id3Frames;
using testing_support::waitFor;

namespace {

using namespace skype_testing::samples;

// The recordings as the plugin hands them on: tagged with what the call record knows once the user has
// answered, in the call folder and in the mail.
class SkypeExtPluginTagTest : public skype_testing::SkypeExtPluginImapRig {
protected:
    // A call with Bob recorded and ended, and the user's answer given with those notes.
    void recordACallWithBob(core::RecordingDecision decision, std::wstring notes) {
        tray.decision = decision;
        tray.notes = std::move(notes);
        startPlugin();
        auto& client = connectClient(callWithBob);
        recordCall(client, bobCall);
        client.sendCallStatus(bobCall, sim::CallStatus::Finished);
        ASSERT_TRUE(waitFor([&] { return tray.count("call recorded") == 1; }));
    }

    // The only stored call's attachment, in a file of its own for the tag reader.
    [[nodiscard]] std::filesystem::path storedAttachment() {
        const auto stored = mails("Skype calls");
        EXPECT_EQ(stored.size(), 1u);
        if (stored.empty() || stored[0].attachments.size() != 1)
            return {};
        const auto file = attachments / "attachment.mp3";
        std::filesystem::create_directories(attachments);
        std::ofstream(file, std::ios::binary) << stored[0].attachments[0].second;
        return file;
    }

    const std::filesystem::path attachments = folder / "attachments";
};

TEST_F(SkypeExtPluginTagTest, TheMailAttachesTheRecordingTaggedWithTheUsersNotes) {
    useMailbox();
    ASSERT_NO_FATAL_FAILURE(
        recordACallWithBob(core::RecordingDecision::Store, L"Rückruf wegen des Angebots\nbis Freitag"));
    const auto call = tray.calls().at(0);
    ASSERT_TRUE(waitFor([&] { return plugin->properties().getCallBookmark() == call->startTime; }));

    const auto attachment = storedAttachment();
    ASSERT_FALSE(attachment.empty());
    EXPECT_EQ(contentOf(attachment), contentOf(call->recordingFiles.at(0)))
        << "the file on disk is tagged too";
    const auto frames = id3Frames(attachment);
    EXPECT_EQ(frames.at("TIT2"), "Skype call with Bob Builder");
    EXPECT_EQ(frames.at("TPE1"), "Bob Builder");
    EXPECT_EQ(frames.at("COMM"), "Rückruf wegen des Angebots\\nbis Freitag");
    EXPECT_EQ(frames.at("TDRC"), call->startTime.format("%Y-%m-%d %H:%M:%S"));
}

TEST_F(SkypeExtPluginTagTest, ARecordingDeclinedForTheMailboxIsKeptTagged) {
    useMailbox("record_locally=false\n");
    ASSERT_NO_FATAL_FAILURE(recordACallWithBob(core::RecordingDecision::Declined, L"nur für mich"));
    ASSERT_TRUE(waitFor([&] { return log.countMentioning("kept in the call folder: ") == 1; }));
    const auto kept = callFolder / "me" / tray.calls().at(0)->recordingFiles.at(0).filename();

    const auto frames = id3Frames(kept);
    EXPECT_EQ(frames.at("TIT2"), "Skype call with Bob Builder");
    EXPECT_EQ(frames.at("COMM"), "nur für mich");
    EXPECT_TRUE(mails("Skype calls").empty());
}

// A recording that never got its tag, left by an older version or a crash before the user answered, is
// tagged from what its name tells when the history export stores it.
TEST_F(SkypeExtPluginTagTest, AnUntaggedRecordingFoundInTheFolderIsStoredTagged) {
    const auto start = runtime::time(base + 200, 0);
    const auto file = callFolder / "me" / skype_testing::recordingName(start, "bob");
    std::filesystem::create_directories(file.parent_path());
    skype_testing::writeMp3(file, 2);
    ASSERT_TRUE(id3Frames(file).empty());
    useMailbox();
    startPlugin();
    (void)attachClient(users);
    ASSERT_TRUE(waitFor([&] { return plugin->properties().getCallBookmark() == start; }));

    const auto attachment = storedAttachment();
    ASSERT_FALSE(attachment.empty());
    EXPECT_EQ(contentOf(attachment), contentOf(file));
    const auto frames = id3Frames(attachment);
    EXPECT_EQ(frames.at("TIT2"), "Skype call with bob");
    EXPECT_NEAR(std::stoll(frames.at("TLEN")), 2000, 150);
}

} // namespace
