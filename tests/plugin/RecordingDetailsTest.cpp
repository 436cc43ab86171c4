#include "plugin/RecordingDetails.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

core::CallRecordPtr callWithFirstFile(const std::filesystem::path& file) {
    auto call = core::newCallRecord(5);
    call->recordingFiles = {file};
    return call;
}

// Everything the mail shows of the call comes back, also notes over several lines and in any script.
TEST(RecordingDetailsTest, AKeptCallComesBackWithItsNamesDirectionNotesAndChoices) {
    testing_support::temp_dir folder;
    const auto file = folder / "2026-12-14 10.00.05 with bob.mp3";
    const auto kept = callWithFirstFile(file);
    kept->participants.setOwnUser("me", "Me Myself");
    kept->participants.add({"bob", "Bob Builder", {}});
    kept->participants.add({"carol", "Carol Café", {}});
    kept->direction = core::CallDirection::Incoming;
    kept->durationSeconds = 307;
    kept->notes = L"Quote for the caf\u00e9\nCall back = yes\r\n[tomorrow]";
    kept->forwards = "ann@example.com, cy@example.com";
    kept->folder = "Work";
    kept->flagged = true;

    skype::RecordingDetails::keep(*kept);
    EXPECT_EQ(skype::RecordingDetails::fileOf(file), folder / ".2026-12-14 10.00.05 with bob.mp3.call");
    const auto restored = callWithFirstFile(file);
    ASSERT_TRUE(skype::RecordingDetails::restore(*restored));

    EXPECT_EQ(restored->participants.ownUser().displayName, "Me Myself");
    EXPECT_EQ(restored->participants.displayList(), "Bob Builder, Carol Café");
    EXPECT_EQ(restored->participants.identifierList(), "bob, carol");
    EXPECT_EQ(restored->direction, core::CallDirection::Incoming);
    EXPECT_EQ(restored->durationSeconds, 307);
    EXPECT_EQ(restored->notes, kept->notes);
    EXPECT_EQ(restored->forwards, kept->forwards);
    EXPECT_EQ(restored->folder, "Work");
    EXPECT_TRUE(restored->flagged);
}

TEST(RecordingDetailsTest, WithoutADetailsFileTheCallStaysAsTheFileNameTellsIt) {
    testing_support::temp_dir folder;
    const struct {
        const char* name;
        bool folderInItsPlace;
    } rows[] = {{"none", false}, {"a folder in its place", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto file = folder / (std::string(row.name) + ".mp3");
        if (row.folderInItsPlace)
            std::filesystem::create_directory(skype::RecordingDetails::fileOf(file));
        const auto call = callWithFirstFile(file);
        call->participants.add({"bob", {}, {}});
        call->durationSeconds = 12;

        EXPECT_FALSE(skype::RecordingDetails::restore(*call));
        EXPECT_EQ(call->participants.displayList(), "bob");
        EXPECT_EQ(call->durationSeconds, 12);
    }
}

} // namespace
