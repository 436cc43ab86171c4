#include "skype/IChatMessage.h"

#include "skype/IChat.h"
#include "skype/ISkype.h"

#include "tests/skype/EngineWithClient.h"

#include <gtest/gtest.h>

namespace skype {
namespace {

using skype_testing::CommandRow;
using skype_testing::EngineWithClient;
using skype_testing::secondsOf;

TEST(IChatMessageTest, CommandsAndValues) {
    EngineWithClient client;
    const auto status = [](int32_t id) {
        return [id](ISkype& s) { return std::to_string(static_cast<int>(s.message(id)->status())); };
    };
    const auto type = [](int32_t id) {
        return [id](ISkype& s) { return std::to_string(static_cast<int>(s.message(id)->type())); };
    };
    const std::string getStatus = "GET CHATMESSAGE 42 STATUS";
    const std::string getType = "GET CHATMESSAGE 42 TYPE";
    const std::vector<CommandRow> rows = {
        {"status", status(42), {getStatus}, "", "3"},
        {"status in lower case", status(42), {getStatus}, "{id} CHATMESSAGE 42 STATUS read", "3"},
        {"sending", status(42), {getStatus}, "{id} CHATMESSAGE 42 STATUS SENDING", "0"},
        {"sent", status(43), {"GET CHATMESSAGE 43 STATUS"}, "", "1"},
        {"received", status(42), {getStatus}, "{id} CHATMESSAGE 42 STATUS RECEIVED", "2"},
        {"unknown", status(42), {getStatus}, "{id} CHATMESSAGE 42 STATUS UNKNOWN", "-1"},
        {"unlisted status", status(42), {getStatus}, "{id} CHATMESSAGE 42 STATUS DELIVERED", "-1"},
        {"status of an unknown message", status(99), {"GET CHATMESSAGE 99 STATUS"}, "", "-1"},
        {"said", type(42), {getType}, "", "4"},
        {"emoted", type(43), {"GET CHATMESSAGE 43 TYPE"}, "", "6"},
        {"topic change", type(42), {getType}, "{id} CHATMESSAGE 42 TYPE SETTOPIC", "3"},
        {"guidelines", type(42), {getType}, "{id} CHATMESSAGE 42 TYPE setguidelines", "15"},
        {"type error", type(42), {getType}, "{id} ERROR 16 Invalid PROP", "-1"},
        {"timestamp",
         [](ISkype& s) { return secondsOf(s.message(42)->timestamp()); },
         {"GET CHATMESSAGE 42 TIMESTAMP"},
         "",
         "1700000100"},
        {"timestamp 0",
         [](ISkype& s) { return secondsOf(s.message(42)->timestamp()); },
         {"GET CHATMESSAGE 42 TIMESTAMP"},
         "{id} CHATMESSAGE 42 TIMESTAMP 0",
         "0"},
        {"chat name",
         [](ISkype& s) { return s.message(42)->chatName(); },
         {"GET CHATMESSAGE 42 CHATNAME"},
         "",
         "#me/$bob;1"},
        {"chat",
         [](ISkype& s) { return s.message(42)->chat()->name(); },
         {"GET CHATMESSAGE 42 CHATNAME"},
         "",
         "#me/$bob;1"},
        {"sender",
         [](ISkype& s) { return s.message(42)->fromHandle(); },
         {"GET CHATMESSAGE 42 FROM_HANDLE"},
         "",
         "bob"},
        {"body",
         [](ISkype& s) { return s.message(42)->body(); },
         {"GET CHATMESSAGE 42 BODY"},
         "",
         "Hello there"},
        {"body of several lines",
         [](ISkype& s) { return s.message(42)->body(); },
         {"GET CHATMESSAGE 42 BODY"},
         "{id} CHATMESSAGE 42 BODY I'm recording\nPlease let me know ",
         "I'm recording\nPlease let me know"},
        {"sender's name",
         [](ISkype& s) { return s.message(42)->fromDisplayName(); },
         {"GET CHATMESSAGE 42 FROM_DISPNAME"},
         "",
         "Bob Builder"},
        {"body of an unknown message",
         [](ISkype& s) { return s.message(99)->body(); },
         {"GET CHATMESSAGE 99 BODY"},
         "",
         ""},
    };
    runRows(client, rows);
}

} // namespace
} // namespace skype
