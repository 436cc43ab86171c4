#include "runtime/text_codecs.h"

#include <gmock/gmock.h>

#include <string>

using runtime::urlEncode;
using runtime::replaceAll;
using runtime::xmlEscape;

namespace {

TEST(TextCodecsTest, UrlEncodeCopiesOnlyUnreservedCharacters) {
    const struct {
        const char* name;
        std::string text;
        const char* encoded;
    } rows[] = {
        {"blank and ampersand", "a b&c", "a%20b%26c"},
        {"unreserved", "AZaz09-._~", "AZaz09-._~"},
        {"reserved", "/?=+%:", "%2F%3F%3D%2B%25%3A"},
        {"UTF-8 bytes in upper-case hexadecimal", "\xc3\xa9", "%C3%A9"},
        {"control and zero bytes", std::string("\n\0\x7f", 3), "%0A%00%7F"},
        {"empty", "", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(urlEncode(row.text), row.encoded) << row.name;
}

TEST(TextCodecsTest, XmlEscapeReplacesMarkupButKeepsApostrophes) {
    const struct {
        const char* name;
        const char* text;
        const char* escaped;
    } rows[] = {
        {"markup", "<a href=\"x\">&</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
        {"apostrophe", "it's", "it's"},
        {"entity is escaped again", "&amp;", "&amp;amp;"},
        {"UTF-8 kept", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"empty", "", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(xmlEscape(row.text), row.escaped) << row.name;
}

TEST(TextCodecsTest, ReplaceAllGoesLeftToRightWithoutRescanning) {
    const struct {
        const char* name;
        const char* text;
        const char* from;
        const char* to;
        const char* replaced;
    } rows[] = {
        {"every occurrence", "a/b/c", "/", "[slash]", "a[slash]b[slash]c"},
        {"overlapping matches from the left", "aaa", "aa", "b", "ba"},
        {"replacement holding the pattern", "a", "a", "aa", "aa"},
        {"nothing to replace", "abc", "x", "y", "abc"},
        {"empty pattern changes nothing", "abc", "", "y", "abc"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(replaceAll(row.text, row.from, row.to), row.replaced) << row.name;
}

} // namespace
