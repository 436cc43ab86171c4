#include "plugin/CallIndex.h"

#include "tests/plugin/Mp3Files.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using skype::CallIndex;
using skype_testing::recordingName;
using skype_testing::writeMp3;
using testing::ElementsAre;

namespace {

const runtime::time first(1700000000, 0);
const runtime::time second(1700003600, 0);

class CallIndexTest : public testing::Test {
protected:
    [[nodiscard]] std::filesystem::path recording(const runtime::time& start, const std::string& partner,
                                                  int32_t seconds, const std::string& part = {}) {
        const auto file = folder / recordingName(start, partner, part);
        writeMp3(file, seconds);
        return file;
    }
    void touch(const std::string& name) { std::ofstream(folder / name) << "not an mp3"; }

    testing_support::temp_dir folder;
    CallIndex index;
};

TEST_F(CallIndexTest, NumberedPartsMakeOneCallWithAnEmptyEntryForTheMissingFirstFile) {
    const auto part1 = recording(first, "bob", 3, "01");
    const auto part2 = recording(first, "bob", 2, "02");

    index.indexFolder(folder.path(), {}, "me");

    ASSERT_EQ(index.count(), 1);
    const auto call = index.after({}, 10).at(0);
    EXPECT_EQ(call->startTime, first);
    EXPECT_THAT(call->recordingFiles, ElementsAre(std::filesystem::path(), part1, part2));
    EXPECT_EQ(call->durationSeconds, 5);
    EXPECT_EQ(call->participants.identifierList(), "bob");
    EXPECT_EQ(call->participants.ownUser().identifier, "me");
}

TEST_F(CallIndexTest, SeparatesCallsOfOtherTimesAndPartnersWithTheSamePrefix) {
    const auto bob = recording(first, "bob", 2);
    const auto bobPart = recording(first, "bob", 1, "01");
    const auto bobby = recording(first, "bobby", 1);
    const auto later = recording(second, "carol", 1);

    index.indexFolder(folder.path(), {}, "me");

    const auto calls = index.after({}, 10);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_THAT(calls[0]->recordingFiles, ElementsAre(bob, bobPart));
    EXPECT_EQ(calls[0]->durationSeconds, 3);
    // Same start, so its key is moved on by a millisecond; the record keeps the start.
    EXPECT_THAT(calls[1]->recordingFiles, ElementsAre(bobby));
    EXPECT_EQ(calls[1]->startTime, first);
    EXPECT_THAT(calls[2]->recordingFiles, ElementsAre(later));
}

// It is handed on live when it finishes; indexed now, it would be stored twice, the first time unfinished.
TEST_F(CallIndexTest, LeavesOutARecordingStillBeingWrittenWithItsParts) {
    const auto writing = recording(first, "bob", 2);
    (void)recording(first, "bob", 1, "01");
    const auto done = recording(second, "carol", 1);

    index.indexFolder(folder.path(), {}, "me", {writing});

    const auto calls = index.after({}, 10);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0]->recordingFiles, ElementsAre(done));
}

TEST_F(CallIndexTest, SkipsFilesThatAreNoRecordingsAndCountsUnmeasurableOnesAsNoLength) {
    touch("notes.mp3");
    touch("2023-11-14 22.13.20 and bob.mp3");
    auto sound = recordingName(first, "dave");
    touch(sound.replace(sound.size() - 4, 4, ".wav"));
    touch(recordingName(second, "carol"));

    index.indexFolder(folder.path(), {}, "me");

    const auto calls = index.after({}, 10);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->participants.identifierList(), "carol");
    EXPECT_EQ(calls[0]->durationSeconds, 0);
}

TEST_F(CallIndexTest, KeepsOnlyCallsLaterThanTheBookmarkAndHandsThemOutInOrder) {
    (void)recording(first, "bob", 1);
    (void)recording(second, "carol", 1);
    (void)recording(second.add(runtime::time_span(60, 0)), "dave", 1);

    index.indexFolder(folder.path(), first, "me");

    ASSERT_EQ(index.count(), 2);
    const auto oneCall = index.after({}, 1);
    ASSERT_EQ(oneCall.size(), 1u);
    EXPECT_EQ(oneCall[0]->participants.identifierList(), "carol");
    const auto afterCarol = index.after(second, 10);
    ASSERT_EQ(afterCarol.size(), 1u);
    EXPECT_EQ(afterCarol[0]->participants.identifierList(), "dave");
}

TEST_F(CallIndexTest, TheTemporaryFolderNamesNoOwnUser) {
    (void)recording(first, "bob", 1);

    index.indexFolder(folder.path(), {}, {});

    const auto calls = index.after({}, 10);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->participants.ownUser().identifier, core::Participants::ownIdentifier);
}

} // namespace
