#include "mailbox/ModifiedUtf7.h"

#include "runtime/pruntime_error.h"

#include <gmock/gmock.h>

namespace mailbox {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

struct codec_case {
    const char* name;
    std::string utf8;
    std::string encoded;
};

void PrintTo(const codec_case& row, std::ostream* out) {
    *out << row.name;
}

class ModifiedUtf7Test : public testing::TestWithParam<codec_case> {};

TEST_P(ModifiedUtf7Test, ConvertsBothWays) {
    EXPECT_EQ(encodeModifiedUtf7(GetParam().utf8), GetParam().encoded);
    EXPECT_EQ(decodeModifiedUtf7(GetParam().encoded), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ModifiedUtf7Test,
    testing::Values(
        codec_case{"PrintableAsciiStandsForItself", "Skype calls [2024] ~/-+,", "Skype calls [2024] ~/-+,"},
        codec_case{"AmpersandAlone", "&", "&-"},
        codec_case{"AmpersandBetweenWords", "Tom & Jerry", "Tom &- Jerry"},
        codec_case{"AccentsEachInTheirOwnPart", "\xc3\x89t\xc3\xa9", "&AMk-t&AOk-"},
        codec_case{"NeighboursShareOnePart", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "&ZeVnLIqe-"},
        codec_case{"CommaInTheAlphabet", "~peter/mail/\xe5\x8f\xb0\xe5\x8c\x97/x", "~peter/mail/&U,BTFw-/x"},
        codec_case{"BeyondTheBmpAsASurrogatePair", "\xf0\x9d\x84\x9e clef", "&2DTdHg- clef"},
        codec_case{"ControlCharactersAreEncoded", "a\tb\x7f", "a&AAk-b&AH8-"}, codec_case{"Empty", "", ""}),
    [](const testing::TestParamInfo<codec_case>& info) { return info.param.name; });

struct invalid_case {
    const char* name;
    std::string text;
    const char* reason;
};

void PrintTo(const invalid_case& row, std::ostream* out) {
    *out << row.name;
}

class ModifiedUtf7EncodeInvalidTest : public testing::TestWithParam<invalid_case> {};

TEST_P(ModifiedUtf7EncodeInvalidTest, RefusesWithTheReason) {
    EXPECT_THAT([this] { (void)encodeModifiedUtf7(GetParam().text); },
                ThrowsMessage<runtime::pruntime_error>(HasSubstr(GetParam().reason)));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ModifiedUtf7EncodeInvalidTest,
    testing::Values(invalid_case{"StrayByte", "ab\xff", "not valid UTF-8 at byte 3"},
                    invalid_case{"TruncatedSequence", "\xc3", "not valid UTF-8 at byte 1"},
                    invalid_case{"MissingContinuation", "\xe6\x97x", "not valid UTF-8 at byte 1"},
                    invalid_case{"OverlongForm", "\xc0\xaf", "not valid UTF-8 at byte 1"},
                    invalid_case{"EncodedSurrogate", "x\xed\xa0\x80", "not valid UTF-8 at byte 2"},
                    invalid_case{"BeyondUnicode", "\xf4\x90\x80\x80", "not valid UTF-8 at byte 1"}),
    [](const testing::TestParamInfo<invalid_case>& info) { return info.param.name; });

class ModifiedUtf7DecodeInvalidTest : public testing::TestWithParam<invalid_case> {};

TEST_P(ModifiedUtf7DecodeInvalidTest, RefusesWithTheNameAndTheReason) {
    EXPECT_THAT([this] { (void)decodeModifiedUtf7(GetParam().text); },
                ThrowsMessage<runtime::pruntime_error>(HasSubstr(
                    "'" + GetParam().text + "' is not valid modified UTF-7: " + GetParam().reason)));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ModifiedUtf7DecodeInvalidTest,
    testing::Values(
        invalid_case{"PartNeverClosed", "&AMk", "an encoded part lacks its closing '-'"},
        invalid_case{"AmpersandAtTheEnd", "Tom &", "an encoded part lacks its closing '-'"},
        invalid_case{"EightBitByte", "\xc3\x89t\xc3\xa9", "it holds a byte outside printable ASCII"},
        invalid_case{"SlashOfPlainBase64", "&AM/-", "an encoded part holds a character outside its alphabet"},
        invalid_case{"LeftoverBits", "&AMkA-", "an encoded part ends in the middle of a character"},
        invalid_case{"NonZeroPadding", "&AMl-", "an encoded part ends in the middle of a character"},
        invalid_case{"LoneHighSurrogate", "&2DQ-", "an encoded part holds half a surrogate pair"},
        invalid_case{"LoneLowSurrogate", "&3R4-", "an encoded part holds half a surrogate pair"},
        invalid_case{"EncodedPrintableAscii", "&AGE-", "an encoded part holds printable ASCII"}),
    [](const testing::TestParamInfo<invalid_case>& info) { return info.param.name; });

} // namespace
} // namespace mailbox
