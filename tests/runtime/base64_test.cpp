#include "runtime/base64.h"
#include "runtime/pruntime_error.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>

using runtime::base64Decode;
using runtime::base64Encode;
using runtime::pruntime_error;

namespace {

std::string allByteValues() {
    std::string bytes(256, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i);
    return bytes;
}

TEST(Base64Test, EncodesGroupsAndPadding) {
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } rows[] = {
        {"empty", "", ""},
        {"one byte", "a", "YQ=="},
        {"two bytes", "ab", "YWI="},
        {"three bytes", "abc", "YWJj"},
        {"high bits", std::string("\xff\xfe\x00", 3), "//4A"},
        {"embedded zero", std::string("a\0b", 3), "YQBi"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(base64Encode(row.bytes), row.text) << row.name;
        EXPECT_EQ(base64Decode(row.text), row.bytes) << row.name;
    }
}

TEST(Base64Test, BreaksLinesAfterEvery4096Characters) {
    const struct {
        const char* name;
        size_t bytes;
        size_t lineFeeds;
        bool endsWithLineFeed;
    } rows[] = {
        {"one short line", 3069, 0, false},
        {"one full line", 3072, 1, true},
        {"a full line and four characters", 3075, 1, false},
        {"two full lines", 6144, 2, true},
        {"two full lines and four characters", 6147, 2, false},
    };
    for (const auto& row : rows) {
        const std::string text = base64Encode(std::string(row.bytes, 'x'));
        const size_t characters = (row.bytes + 2) / 3 * 4;
        EXPECT_EQ(text.size(), characters + row.lineFeeds) << row.name;
        EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), row.lineFeeds) << row.name;
        EXPECT_EQ(text.ends_with('\n'), row.endsWithLineFeed) << row.name;
        for (size_t at = 4096; at < text.size(); at += 4097)
            EXPECT_EQ(text[at], '\n') << row.name << " at " << at;
    }
}

TEST(Base64Test, RoundTripsEveryByteValueAcrossLineBreaks) {
    const std::string bytes = allByteValues();
    for (const size_t copies : {1, 13, 40}) {
        std::string input;
        for (size_t i = 0; i < copies; ++i)
            input += bytes;
        EXPECT_EQ(base64Decode(base64Encode(input)), input) << copies << " copies";
        EXPECT_EQ(base64Decode(base64Encode(input.substr(1))), input.substr(1)) << copies << " copies";
    }
}

TEST(Base64Test, DecodeSkipsWhiteSpaceAndStopsAtPadding) {
    const struct {
        const char* name;
        const char* text;
        const char* bytes;
    } rows[] = {
        {"line feeds", "YW\nJj\nZGVm", "abcdef"},
        {"carriage returns, blanks and tabs", "YW\r\nJj ZG\tVm", "abcdef"},
        {"padding ends the data", "YQ==YWJj", "a"},
        {"missing padding", "YWI", "ab"},
        {"only white space", " \r\n\t", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(base64Decode(row.text), row.bytes) << row.name;
}

TEST(Base64Test, DecodeRejectsForeignCharacters) {
    for (const char* text : {"YW*J", "*", "YWJj!", "YW\x80Jj", "YW-_", "Y", "YWJjY"}) {
        try {
            static_cast<void>(base64Decode(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const pruntime_error& error) {
            EXPECT_STREQ(error.what(), "base64 decode failure") << text;
        }
    }
}

} // namespace
