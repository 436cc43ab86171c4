#include "recording/RecordingName.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

namespace recording {
namespace {

class RecordingNameTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
    }
    const runtime::time start = runtime::time::parse("2013-05-04 07:08:09.000");
};

TEST_F(RecordingNameTest, FileNamesKeepHandlesInsideTheFolder) {
    const struct {
        const char* partner;
        const char* expected;
    } rows[] = {
        {"bob", "/calls/2013-05-04 07.08.09 with bob.mp3"},
        {"+4930/123:45", "/calls/2013-05-04 07.08.09 with +4930[slash]123_45.mp3"},
        {"../../etc", "/calls/2013-05-04 07.08.09 with ..[slash]..[slash]etc.mp3"},
        {"Bob Smith", "/calls/2013-05-04 07.08.09 with Bob Smith.mp3"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(recordingFileName("/calls", start, row.partner), row.expected) << row.partner;
}

TEST_F(RecordingNameTest, ParsesNamesWithAndWithoutParts) {
    const struct {
        const char* name;
        bool parses;
        const char* participant;
        std::optional<int> part;
    } rows[] = {
        {"2013-05-04 07.08.09 with bob", true, "bob", std::nullopt},
        {"2013-05-04 07.08.09 with bob 07", true, "bob", 7},
        {"2013-05-04 07.08.09 with +4930[slash]123_45 12", true, "+4930[slash]123_45", 12},
        {"2013-05-04 07.08.09 with Bob Smith", true, "Bob Smith", std::nullopt},
        {"2013-05-04 07.08.09 with Bob Smith 03", true, "Bob Smith", 3},
        {"2013-05-04 07.08.09 with bob 1", true, "bob 1", std::nullopt},
        {"2013-05-04 07.08.09 with bob 123", true, "bob 123", std::nullopt},
        {"2013-05-04 07.08.09 with bob xy", true, "bob xy", std::nullopt},
        {"2013-05-04 07.08.09 and bob", false, "", std::nullopt},
        {"holiday with bob", false, "", std::nullopt},
        {"", false, "", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto parsed = parseRecordingName(row.name);
        ASSERT_EQ(parsed.has_value(), row.parses);
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->start, start);
        EXPECT_EQ(parsed->participant, row.participant);
        EXPECT_EQ(parsed->part, row.part);
    }
}

// Whatever the partner is called, the first file parses back as a first file of that partner.
TEST_F(RecordingNameTest, EveryFileNameParsesBackToItsStartAndPartner) {
    const struct {
        const char* partner;
        const char* participant;
    } rows[] = {
        {"bob", "bob"},
        {"alice:x/y", "alice_x[slash]y"},
        {"John Smith", "John Smith"},
        {"Anna Maria  de la Cruz", "Anna Maria  de la Cruz"},
        {"Room 12", "Room_12"},
        {"Carol Café 7", "Carol Café 7"},
        {"+4930 123 456", "+4930 123 456"},
        {" with ", " with "},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.partner);
        const auto file = recordingFileName("/calls", start, row.partner);
        const auto parsed = parseRecordingName(file.stem().string());
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->start, start);
        EXPECT_EQ(parsed->participant, row.participant);
        EXPECT_EQ(parsed->part, std::nullopt);
    }
}

TEST_F(RecordingNameTest, FirstFilesSortBeforeTheirParts) {
    std::vector<std::string> names = {
        "2013-05-04 07.08.09 with bob 01.mp3",
        "2013-05-04 07.08.09 with bob.mp3",
        "2013-05-03 23.00.00 with zed.mp3",
        "2013-05-04 07.08.09 with bob 02.mp3",
    };
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return recordingNameLess(a, b); });
    EXPECT_THAT(names, testing::ElementsAre(
                           "2013-05-03 23.00.00 with zed.mp3", "2013-05-04 07.08.09 with bob.mp3",
                           "2013-05-04 07.08.09 with bob 01.mp3", "2013-05-04 07.08.09 with bob 02.mp3"));
}

} // namespace
} // namespace recording
