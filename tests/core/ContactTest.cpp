#include "core/Contact.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace core {
namespace {

TEST(ContactTest, IdentifierAndDisplayNameCannotCarryRecordSeparators) {
    const struct {
        const char* name;
        std::string raw;
        std::string stored;
    } rows[] = {
        {"semicolon", "a;b", "a,b"},
        {"unit separator", "a\x1Fz", "a|z"},
        {"record separator", "a\x1Ez", "a\xC2\xB6z"},
        {"all at once", ";\x1F\x1E;", ",|\xC2\xB6,"},
        {"plain text", "Anna Berg", "Anna Berg"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Contact contact(row.raw, row.raw, 5);
        EXPECT_EQ(contact.identifier(), row.stored);
        EXPECT_EQ(contact.displayName(), row.stored);
    }
}

Contact sampleContact() {
    return Contact("anna.berg", "Anna Berg", 5);
}

TEST(ContactTest, RecordTextAddsDetailsOnlyWhenThereAreAny) {
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G'}; // Base64 "iVBORw=="
    const struct {
        const char* name;
        int32_t status;
        UserGroups groups;
        UserInfo profile;
        Avatar avatar;
        std::string plain;
        std::string urlEncoded;
    } rows[] = {
        {"no details", 0, {}, {}, {}, "anna.berg;Anna Berg;5", "anna.berg;Anna Berg;5"},
        {"status other than 1 is no detail", 2, {}, {}, {}, "anna.berg;Anna Berg;5", "anna.berg;Anna Berg;5"},
        {"status 1", 1, {}, {}, {}, "anna.berg;Anna Berg;5;1;;;", "anna.berg;Anna Berg;5;1;;;"},
        {"groups are URL-encoded",
         0,
         {"Work mates", "a;b|c"},
         {},
         {},
         "anna.berg;Anna Berg;5;0;Work%20mates|a%3Bb%7Cc;;",
         "anna.berg;Anna Berg;5;0;Work%20mates|a%3Bb%7Cc;;"},
        {"profile keeps only properties with a value",
         0,
         {},
         {{"city", "Oslo"}, {"about", std::nullopt}, {"age", "41"}},
         {},
         "anna.berg;Anna Berg;5;0;;age=41|city=Oslo;",
         "anna.berg;Anna Berg;5;0;;age=41|city=Oslo;"},
        {"profile texts are sanitised",
         0,
         {},
         {{"motto;x", "carpe;diem\x1E\x1F"}},
         {},
         "anna.berg;Anna Berg;5;0;;motto,x=carpe,diem\xC2\xB6|;",
         "anna.berg;Anna Berg;5;0;;motto,x=carpe,diem\xC2\xB6|;"},
        {"avatar",
         1,
         {"Family"},
         {{"city", "Oslo"}},
         {png, "png"},
         "anna.berg;Anna Berg;5;1;Family;city=Oslo;avatar=iVBORw==|format=png",
         "anna.berg;Anna Berg;5;1;Family;city=Oslo;avatar%3DiVBORw%3D%3D%7Cformat%3Dpng"},
        {"avatar format is sanitised",
         0,
         {},
         {},
         {png, "p;n\x1Eg"},
         "anna.berg;Anna Berg;5;0;;;avatar=iVBORw==|format=p,n\xC2\xB6g",
         "anna.berg;Anna Berg;5;0;;;avatar%3DiVBORw%3D%3D%7Cformat%3Dp%2Cn%C2%B6g"},
        {"a format without bytes is no avatar",
         0,
         {},
         {},
         {{}, "png"},
         "anna.berg;Anna Berg;5",
         "anna.berg;Anna Berg;5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Contact contact = sampleContact();
        contact.setStatus(row.status);
        contact.setGroups(row.groups);
        contact.setProfile(row.profile);
        contact.setAvatar(row.avatar);
        EXPECT_EQ(contact.recordText(), row.plain);
        EXPECT_EQ(contact.recordText(AvatarEncoding::Plain), row.plain);
        EXPECT_EQ(contact.recordText(AvatarEncoding::UrlEncoded), row.urlEncoded);
    }
}

TEST(ContactTest, NoOutsideTextSplitsTheRecordIntoMoreFields) {
    Contact contact(";;;", "\x1E;\x1F", 5);
    contact.setStatus(1);
    contact.setGroups({";\x1E\x1F"});
    contact.setProfile({{";\x1E", ";\x1F"}});
    contact.setAvatar({{1, 2, 3}, ";\x1E\x1F"});
    for (const AvatarEncoding encoding : {AvatarEncoding::Plain, AvatarEncoding::UrlEncoded}) {
        const std::string text = contact.recordText(encoding);
        EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 6)
            << text; // 2 between base fields, 4 before details
        EXPECT_EQ(text.find_first_of("\x1E\x1F"), std::string::npos) << text;
    }
}

TEST(ContactTest, ADefaultContactIsEmptyWithoutNetwork) {
    const Contact contact;
    EXPECT_EQ(contact.recordText(), ";;0");
    EXPECT_EQ(contact.status(), 0);
    EXPECT_TRUE(contact.extra().empty());
}

} // namespace
} // namespace core
