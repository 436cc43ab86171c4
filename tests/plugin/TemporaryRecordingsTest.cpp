#include "plugin/TemporaryRecordings.h"

#include "plugin/RecordingDetails.h"
#include "recording/Transcript.h"

#include "tests/plugin/Mp3Files.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using skype_testing::recordingName;
using testing::UnorderedElementsAre;

namespace {

const runtime::time bookmark(1700000000, 0);

void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream input(file);
    return {std::istreambuf_iterator<char>(input), {}};
}

TEST(TemporaryRecordingsTest, ListsEveryFileNotKnownToBeStored) {
    testing_support::temp_dir folder;
    const auto later = bookmark.add(runtime::time_span(1, 0));
    for (const auto& name :
         {recordingName(bookmark, "bob"), recordingName(later, "carol"), recordingName(later, "carol", "01"),
          recordingName(later, "John Smith"), std::string("notes.mp3"), std::string("notes.txt")})
        write(folder / name, "x");

    EXPECT_THAT(skype::unstoredRecordings(folder.path(), bookmark),
                UnorderedElementsAre(folder / recordingName(later, "carol"),
                                     folder / recordingName(later, "carol", "01"),
                                     folder / recordingName(later, "John Smith"), folder / "notes.mp3"));
}

TEST(TemporaryRecordingsTest, MovesARecordingButNeverOverAnExistingFile) {
    testing_support::temp_dir from;
    testing_support::temp_dir to;
    const auto name = recordingName(bookmark, "bob");
    write(from / name, "recorded");

    skype::moveRecordingInto(from / name, to.path());
    EXPECT_FALSE(std::filesystem::exists(from / name));
    EXPECT_EQ(contentOf(to / name), "recorded");

    write(from / name, "another");
    EXPECT_THROW(skype::moveRecordingInto(from / name, to.path()), std::exception);
    EXPECT_EQ(contentOf(from / name), "another");
    EXPECT_EQ(contentOf(to / name), "recorded");
}

TEST(TemporaryRecordingsTest, TheDetailsAndTheTranscriptMoveWithTheRecording) {
    testing_support::temp_dir from;
    testing_support::temp_dir to;
    const auto name = recordingName(bookmark, "bob");
    write(from / name, "recorded");
    const auto details = skype::RecordingDetails::fileOf(from / name).filename();
    const auto transcript = recording::transcriptFileOf(from / name).filename();
    write(from / details, "[CALL]");
    write(from / transcript, "[00:01] Me: hello");

    skype::moveRecordingInto(from / name, to.path());
    EXPECT_EQ(contentOf(to / details), "[CALL]");
    EXPECT_EQ(contentOf(to / transcript), "[00:01] Me: hello");
    EXPECT_FALSE(std::filesystem::exists(from / transcript));
}

} // namespace
