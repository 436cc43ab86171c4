#include "mailbox/ImapServer.h"

#include "tests/mailbox/ImapServerRig.h"
#include "tests/mailbox/PolicyScripts.h"
#include "tests/mailbox/UploadStallingProxy.h"
#include "tests/support/ScriptedImapServer.h"
#include "tests/support/fault_injection.h"
#include "tests/support/imaplib_message_ids.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <set>

namespace mailbox {
namespace {

using core::StatusCode;
using mailbox_testing::password;
using mailbox_testing::skypeKey;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using testing::StartsWith;
using testing_support::ScriptedImapServer;
using testing_support::waitFor;
using namespace std::chrono_literals;

constexpr int64_t sampleSeconds = 1709643720; // 2024-03-05 13:02:00 UTC
constexpr int32_t reconnectMs = 10000;

// A one-to-one chat with anna.k starting at the offset from the sample time, long enough that its mail
// takes several kilobytes on the wire.
core::ChatPtr chat(int64_t offset) {
    core::ChatPtr made = core::newChat();
    made->setNetworkKey(skypeKey);
    core::Participants participants;
    participants.setOwnUser("me.handle", "Me");
    participants.add({"anna.k", "Anna", {}});
    made->setParticipants(participants);
    for (int64_t line = 0; line < 60; ++line) {
        core::MessagePtr message = core::newMessage({sampleSeconds + offset + line, 0},
                                                    "line " + std::to_string(line) +
                                                        " of a chat that goes on and on about nothing much",
                                                    core::MessageDirection::Received);
        message->author = core::Contact("anna.k", "Anna", skypeKey);
        message->networkKey = skypeKey;
        made->addMessage(message);
    }
    return made;
}

// What the worker says after each fault, apart from its first login acknowledgement.
std::vector<std::string> afterLogin(const mailbox_testing::RecordingHandler& handler) {
    auto calls = handler.calls();
    calls.erase(calls.begin());
    return calls;
}

// The login and the checks before a chat's APPEND, as the worker sends them on every connection.
ScriptedImapServer::script upToTheSave() {
    return {mailbox_testing::greeting, "C: {tag} LOGIN {*}",  "S: {tag} OK logged in", "C: {tag} CREATE {*}",
            "S: {tag} OK created",     "C: {tag} CREATE {*}", "S: {tag} OK created",   "C: {tag} LIST {*}",
            "S: {tag} OK listed",      "C: {tag} NOOP",       "S: {tag} OK done",      "C: {tag} NOOP",
            "S: {tag} OK done"};
}

ScriptedImapServer::script then(ScriptedImapServer::script lines, const ScriptedImapServer::script& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

const ScriptedImapServer::script selected = {"C: {tag} SELECT \"Skype chats\"",
                                             "S: {tag} OK [READ-WRITE] done", "C: {tag} SEARCH {*}",
                                             "S: * SEARCH", "S: {tag} OK done"};
const ScriptedImapServer::script appendBegins = then(selected, {"C: {tag} APPEND \"Skype chats\" {*}"});
const ScriptedImapServer::script literalTaken = then(appendBegins, {"S: + Ready", "C: {literal}"});

// How the server fails in the middle of a chat's save.
struct broken_save {
    const char* name;
    ScriptedImapServer::script fault; // after the checks that precede the save
};

void PrintTo(const broken_save& row, std::ostream* out) {
    *out << row.name;
}

class ImapServerBrokenSaveTest : public testing::TestWithParam<broken_save> {};

TEST_P(ImapServerBrokenSaveTest, IsACommunicationErrorThatAcknowledgesNothingAndReconnects) {
    ScriptedImapServer server(
        {then(upToTheSave(), GetParam().fault),
         then(upToTheSave(), then(literalTaken, {"S: {tag} OK [APPENDUID 9 41] done", "C: {tag} LOGOUT",
                                                 "S: * BYE", "S: {tag} OK bye"}))});
    core::MailServerData mailServer;
    mailServer.provider = core::MailProvider::Custom;
    mailServer.imapHost = server.host();
    mailServer.imapPort = server.port();
    mailServer.domain = "varnolt.example";
    mailbox_testing::WorkerRig rig(mailServer);
    rig.server->login({"someone", password, false, {}, {}}, false);
    ASSERT_TRUE(rig.reaches(StatusCode::LoggedIn)) << rig.server->getStatus().text;
    const core::ChatPtr saved = chat(0);

    rig.server->saveChats({saved});

    ASSERT_TRUE(rig.handlerCalls(2));
    EXPECT_THAT(afterLogin(rig.handler), ElementsAre(StartsWith("disconnect:")))
        << "nothing acknowledged that was not stored";
    ASSERT_TRUE(rig.reaches(StatusCode::CommunicationError)) << rig.server->getStatus().text;
    const auto reconnect = rig.timers->active(reconnectMs);
    ASSERT_TRUE(reconnect.has_value());

    rig.timers->fire(*reconnect);
    ASSERT_TRUE(rig.reaches(StatusCode::LoggedIn)) << rig.server->getStatus().text;
    rig.server->saveChats({saved});
    ASSERT_TRUE(waitFor([&] { return std::ranges::count(rig.handler.calls(), "chat ack") == 1; }))
        << server.mismatch();
    rig.server.reset();
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImapServerBrokenSaveTest,
    testing::Values(broken_save{"HangUpBeforeTheContinuation", then(appendBegins, {"X"})},
                    broken_save{"HangUpDuringTheLiteral", then(appendBegins, {"S: + Ready", "X"})},
                    broken_save{"ByeInsteadOfTheAnswer", then(literalTaken, {"S: * BYE going down", "X"})},
                    broken_save{"MalformedAnswer", then(literalTaken, {"S: {tag} GARBAGE [APPENDUID 9 41"})},
                    broken_save{"TruncatedAnswer", then(literalTaken, {"P: {tag} O", "X"})},
                    broken_save{"TruncatedUntaggedAnswer", then(literalTaken, {"P: * 3 EXI", "X"})},
                    broken_save{"MalformedContinuation", then(appendBegins, {"S: +(", "X"})},
                    broken_save{"MalformedSelectAnswer",
                                {"C: {tag} SELECT \"Skype chats\"", "S: {tag} OK [READ-WRITE done", "X"}},
                    broken_save{"TruncatedSearchAnswer",
                                {"C: {tag} SELECT \"Skype chats\"", "S: {tag} OK [READ-WRITE] done",
                                 "C: {tag} SEARCH {*}", "P: * SEARCH 4", "X"}}),
    [](const testing::TestParamInfo<broken_save>& info) { return info.param.name; });

} // namespace
} // namespace mailbox
