#include "runtime/xml_reader.h"

#include <gmock/gmock.h>

using runtime::afterSpaces;
using runtime::findElement;
using runtime::textBetween;
using testing::ElementsAre;
using testing::Pair;

namespace {

TEST(XmlReaderTest, FindsAttributesAndContent) {
    const auto element = findElement("<?xml version=\"1.0\"?><feed><entry id=\"7\" kind=\"mail\">"
                                     "<title>Inbox</title></entry></feed>",
                                     "entry");
    ASSERT_TRUE(element);
    EXPECT_THAT(element->attributes, ElementsAre(Pair("id", "7"), Pair("kind", "mail")));
    EXPECT_EQ(element->content, "<title>Inbox</title>");
}

TEST(XmlReaderTest, QuotedBlanksAndSlashesStayInsideValues) {
    const auto element = findElement(
        "<link rel=\"alternate view\" href=\"http://example.org/a b/\" type=text>x</link>", "link");
    ASSERT_TRUE(element);
    EXPECT_THAT(element->attributes, ElementsAre(Pair("href", "http://example.org/a b/"),
                                                 Pair("rel", "alternate view"), Pair("type", "text")));
    EXPECT_EQ(element->content, "x");
}

TEST(XmlReaderTest, EmptyElementHasAttributesButNoContent) {
    const auto element =
        findElement("<a><email address=\"x@example.org\" primary=\"true\"/>tail</a>", "email");
    ASSERT_TRUE(element);
    EXPECT_THAT(element->attributes, ElementsAre(Pair("address", "x@example.org"), Pair("primary", "true")));
    EXPECT_EQ(element->content, "");
}

TEST(XmlReaderTest, AttributesMaySpanLinesAndSkipPiecesWithoutValue) {
    const auto element =
        findElement("<error\n\tcode=\"403\"\r\n  broken reason=\"Bad\">denied</error>", "error");
    ASSERT_TRUE(element);
    EXPECT_THAT(element->attributes, ElementsAre(Pair("code", "403"), Pair("reason", "Bad")));
    EXPECT_EQ(element->content, "denied");
}

TEST(XmlReaderTest, MatchesOnlyTheWholeElementName) {
    const auto element = findElement("<entries>3</entries><entry>one</entry>", "entry");
    ASSERT_TRUE(element);
    EXPECT_EQ(element->content, "one");
}

TEST(XmlReaderTest, MissingOrCutOffElementIsNotFound) {
    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"absent", "<a>b</a>"},
        {"only a longer name", "<entries/>"},
        {"start tag cut off", "<entry id=\"7"},
        {"no end tag", "<entry>text"},
        {"empty text", ""},
    };
    for (const auto& row : rows)
        EXPECT_FALSE(findElement(row.text, "entry")) << row.name;
}

TEST(XmlReaderTest, TextBetweenMarkers) {
    const struct {
        const char* name;
        const char* text;
        const char* start;
        const char* end;
        const char* between;
    } rows[] = {
        {"first pair", "a[b]c[d]", "[", "]", "b"},
        {"end searched after start", "]x[y]", "[", "]", "y"},
        {"adjacent markers", "a[]b", "[", "]", ""},
        {"missing start", "abc", "[", "]", ""},
        {"missing end", "a[bc", "[", "]", ""},
        {"longer markers", "Auth=token\nSID=1", "Auth=", "\n", "token"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(textBetween(row.text, row.start, row.end), row.between) << row.name;
}

TEST(XmlReaderTest, AfterSpaces) {
    const struct {
        const char* text;
        size_t n;
        const char* after;
    } rows[] = {
        {"* 3 EXISTS", 0, "* 3 EXISTS"},
        {"* 3 EXISTS", 1, "3 EXISTS"},
        {"* 3 EXISTS", 2, "EXISTS"},
        {"* 3 EXISTS", 3, ""},
        {"a  b", 2, "b"},
        {"trailing ", 1, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(afterSpaces(row.text, row.n), row.after) << row.text << " after " << row.n;
}

} // namespace
