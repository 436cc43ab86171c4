#include "runtime/charset.h"

#include <gmock/gmock.h>

#include <clocale>
#include <string>

using runtime::fromUtf8;
using runtime::toAnsi;
using runtime::toUtf8;
using runtime::utf8ToAnsi;

namespace {

const std::wstring wideText = L"caf\u00e9 \U0001F600 \u20ac";
const std::string utf8Text = "caf\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x82\xac";

TEST(CharsetTest, Utf8AndWideRoundTrip) {
    EXPECT_EQ(toUtf8(wideText), utf8Text);
    EXPECT_EQ(fromUtf8(utf8Text), wideText);
    EXPECT_EQ(toUtf8(L""), "");
    EXPECT_EQ(fromUtf8(""), L"");
}

TEST(CharsetTest, LongTextsConvertCompletely) {
    std::wstring wide;
    for (int i = 0; i < 5000; ++i)
        wide += wideText;
    const std::string utf8 = toUtf8(wide);
    EXPECT_EQ(utf8.size(), 5000 * utf8Text.size());
    EXPECT_EQ(fromUtf8(utf8), wide);
}

TEST(CharsetTest, MalformedUtf8BecomesQuestionMarks) {
    const struct {
        const char* name;
        std::string utf8;
        std::wstring wide;
    } rows[] = {
        {"invalid byte",
         "a\xff"
         "b",
         L"a?b"},
        {"stray continuation byte",
         "a\x80"
         "b",
         L"a?b"},
        {"truncated at the end", "a\xc3", L"a?"},
        {"truncated before ASCII", "\xe2\x82z", L"??z"},
        {"overlong form", "\xc0\xafz", L"??z"},
        {"encoded surrogate", "\xed\xa0\x80z", L"???z"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80z", L"????z"},
        {"embedded zero kept", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(fromUtf8(row.utf8), row.wide) << row.name;
}

TEST(CharsetTest, InvalidWideCharactersBecomeQuestionMarks) {
    const std::wstring wide = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'z'};
    EXPECT_EQ(toUtf8(wide), "a??z");
}

// Switches the character set of the locale for one test and restores the previous one.
class AnsiTest : public testing::Test {
protected:
    void TearDown() override { std::setlocale(LC_CTYPE, previous_.c_str()); }
    void useCharacterSet(const char* locale) {
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale;
    }

private:
    std::string previous_ = std::setlocale(LC_CTYPE, nullptr);
};

TEST_F(AnsiTest, Utf8LocaleKeepsEveryCharacter) {
    useCharacterSet("C.UTF-8");
    EXPECT_EQ(toAnsi(wideText), utf8Text);
    EXPECT_EQ(utf8ToAnsi(utf8Text), utf8Text);
    EXPECT_EQ(utf8ToAnsi("a\xff"), "a?");
}

TEST_F(AnsiTest, AsciiLocaleReplacesWhatItCannotHold) {
    useCharacterSet("C");
    EXPECT_EQ(toAnsi(wideText), "caf? ? ?");
    EXPECT_EQ(utf8ToAnsi(utf8Text), "caf? ? ?");
    EXPECT_EQ(toAnsi(L""), "");
    EXPECT_EQ(utf8ToAnsi(""), "");
}

} // namespace
