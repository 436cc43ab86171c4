#include "skype/ICommand.h"

#include <gtest/gtest.h>

namespace skype {
namespace {

TEST(ICommandTest, KeepsBothTextsAsReceivedAndDecodesTheWideForms) {
    const ICommand reply("#4 CHAT #me/$bob;1 TOPIC Café ☕", "#4 GET CHAT #me/$bob;1 TOPIC");
    EXPECT_EQ(reply.line(), "#4 CHAT #me/$bob;1 TOPIC Café ☕");
    EXPECT_EQ(reply.commandLine(), "#4 GET CHAT #me/$bob;1 TOPIC");
    EXPECT_EQ(reply.wideLine(), L"#4 CHAT #me/$bob;1 TOPIC Café ☕");
    EXPECT_EQ(reply.wideCommandLine(), L"#4 GET CHAT #me/$bob;1 TOPIC");

    const ICommand notification("CHATMESSAGE 42 STATUS READ", "");
    EXPECT_EQ(notification.wideCommandLine(), L"");
}

TEST(ICommandTest, MalformedUtf8StaysAsReceivedAndDecodesWithReplacements) {
    const ICommand reply("TOPIC \xff\xfe end", "");
    EXPECT_EQ(reply.line(), "TOPIC \xff\xfe end");
    const auto wide = reply.wideLine();
    EXPECT_EQ(wide.substr(0, 6), L"TOPIC ");
    EXPECT_EQ(wide.substr(wide.size() - 4), L" end");
    EXPECT_EQ(wide.find(L'\xff'), std::wstring::npos);
}

} // namespace
} // namespace skype
