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
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace mailbox {
namespace {

using namespace mailbox_testing;
using testing_support::ScriptedImapServer;
using namespace std::chrono_literals;
using UploadCut = mailbox_testing::UploadStallingProxy::cut;

constexpr int64_t sampleSeconds = 1709643720; // 2024-03-05 13:02:00 UTC
constexpr int32_t reconnectMs = 10000;

// A one-to-one chat with anna.k starting at the offset from the sample time, long enough that its mail
// takes several kilobytes on the wire.
core::ChatPtr chat(int64_t offset) {
    core::ChatPtr made = chatWithAnna();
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
    const core::MailServerData mailServer = mailbox_testing::customServerAt(server.host(), server.port());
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

// What a save sends and how the worker acknowledges it once stored.
enum class saved_kind { chat, recording };

// A worker logged in to the test's Dovecot through a proxy that cuts the exchange where the test says,
// so that Dovecot can be killed at that point of a save, restarted on the same port and Maildir, and the
// save repeated; an independent reader then counts the mails.
class ImapServerKillTest : public mailbox_testing::DovecotTest {
protected:
    static constexpr size_t recordingBytes = 2 << 20;

    struct outcome {
        bool acknowledged = false; // before the kill
        size_t storedAtRestart = 0;
    };

    // One save of a fresh item, cut after so many bytes of the save, Dovecot killed there (once it holds
    // the mail, if asked to wait for that), restarted, and the save repeated until acknowledged.
    outcome killDuringSave(saved_kind kind, UploadCut cut, size_t cutAfter, bool waitUntilStored) {
        mailbox_testing::UploadStallingProxy proxy(dovecot_->imapPort(), std::numeric_limits<size_t>::max(),
                                                   cut);
        mailbox_testing::WorkerRig rig(serverThrough(proxy.port()), options());
        rig.server->login({user_, password, false, {}, {}}, false);
        EXPECT_TRUE(rig.reaches(StatusCode::LoggedIn)) << rig.server->getStatus().text;
        const std::string folder = kind == saved_kind::chat ? "Skype chats" : "Skype calls";
        const size_t before = stored(folder);
        const auto save = nextSave(kind);
        const std::string ack = kind == saved_kind::chat ? "chat ack" : "call ack";
        const auto acknowledged = [&] { return std::ranges::count(rig.handler.calls(), ack) > 0; };

        proxy.cutAfter(cutAfter);
        save(*rig.server);
        EXPECT_TRUE(waitFor([&] { return proxy.stalled() || acknowledged(); }, 30s));
        if (waitUntilStored) {
            EXPECT_TRUE(waitFor([&] { return dovecot_->deliveredMails(user_, folder) > before; }, 30s));
        }
        dovecot_->kill();
        EXPECT_TRUE(waitFor([&] { return acknowledged() || rig.handler.count() >= 2; }, 30s))
            << "the worker noticed neither the outcome nor the loss";
        outcome result{acknowledged(), 0};
        dovecot_->start();
        result.storedAtRestart = stored(folder) - before;

        rig.mailServer.imapPort = dovecot_->imapPort();
        rig.server->login({user_, password, false, {}, {}}, true);
        EXPECT_TRUE(rig.reaches(StatusCode::LoggedIn)) << rig.server->getStatus().text;
        const auto acks = std::ranges::count(rig.handler.calls(), ack);
        save(*rig.server);
        EXPECT_TRUE(waitFor([&] { return std::ranges::count(rig.handler.calls(), ack) > acks; }, 30s));
        return result;
    }

    // Every mail in the folder has its own Message-Id.
    void expectEachStoredOnce(const std::string& folder, size_t count) const {
        const auto ids = messageIds(folder);
        EXPECT_EQ(ids.size(), count) << testing::PrintToString(ids);
        EXPECT_EQ(std::set(ids.begin(), ids.end()).size(), ids.size()) << "a mail is stored twice";
    }

    [[nodiscard]] std::vector<std::string> messageIds(const std::string& folder) const {
        return testing_support::messageIdsWithImaplib(dovecot_->host(), dovecot_->imapPort(), user_, password,
                                                      folder);
    }
    [[nodiscard]] size_t stored(const std::string& folder) const { return messageIds(folder).size(); }

private:
    [[nodiscard]] static core::MailServerData serverThrough(uint16_t port) {
        core::MailServerData data = custom(false);
        data.imapPort = port;
        data.recordingLimit = 16 << 20;
        return data;
    }
    [[nodiscard]] mailbox::imap_server_options options() const {
        mailbox::imap_server_options made = trustingTheTestCa();
        made.now = [] { return runtime::time(sampleSeconds + 86400, 0); };
        made.measureDuration = [](const std::filesystem::path&) { return 600; };
        return made;
    }

    // The next item to save: each chat and call starts a day after the one before.
    [[nodiscard]] std::function<void(ImapServer&)> nextSave(saved_kind kind) {
        const int64_t offset = 86400 * ++saves_;
        if (kind == saved_kind::chat) {
            const core::ChatPtr saved = chat(offset);
            return [saved](ImapServer& server) { server.saveChats({saved}); };
        }
        core::CallRecordPtr call = core::newCallRecord(static_cast<int32_t>(saves_));
        call->networkKey = skypeKey;
        call->startTime = runtime::time(sampleSeconds + offset, 0);
        call->durationSeconds = 600;
        call->direction = core::CallDirection::Outgoing;
        call->participants.setOwnUser("me.handle", "Me");
        call->participants.add({"anna.k", "Anna", {}});
        const auto file = folder_ / ("call " + std::to_string(saves_) + ".mp3");
        std::ofstream(file, std::ios::binary) << std::string(recordingBytes, 'A');
        call->recordingFiles.push_back(file);
        return [call](ImapServer& server) { server.saveRecording(call); };
    }

    testing_support::temp_dir folder_;
    int64_t saves_ = 0;
};

struct kill_point {
    const char* name;
    saved_kind kind;
    UploadCut cut;
    size_t cutAfter;
    bool storedFirst; // Dovecot holds the mail when it is killed, but its answer never arrived
};

void PrintTo(const kill_point& row, std::ostream* out) {
    *out << row.name;
}

class ImapServerKillPointTest : public ImapServerKillTest, public testing::WithParamInterface<kill_point> {};

TEST_P(ImapServerKillPointTest, StoresTheItemOnceAndAcknowledgesItOnlyWhenStored) {
    const kill_point& row = GetParam();
    const std::string folder = row.kind == saved_kind::chat ? "Skype chats" : "Skype calls";

    const outcome result = killDuringSave(row.kind, row.cut, row.cutAfter, row.storedFirst);

    EXPECT_FALSE(result.acknowledged) << "the answer never arrived";
    EXPECT_EQ(result.storedAtRestart, row.storedFirst ? 1u : 0u);
    expectEachStoredOnce(folder, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImapServerKillPointTest,
    testing::Values(kill_point{"ChatUploadCut", saved_kind::chat, UploadCut::upload, 2000, false},
                    kill_point{"ChatStoredButUnanswered", saved_kind::chat, UploadCut::answers, 2000, true},
                    kill_point{"RecordingUploadCut", saved_kind::recording, UploadCut::upload, 512 << 10,
                               false},
                    kill_point{"RecordingStoredButUnanswered", saved_kind::recording, UploadCut::answers,
                               512 << 10, true}),
    [](const testing::TestParamInfo<kill_point>& info) { return info.param.name; });

class ImapServerLongKillTest : public testing_support::LongFaultsFixture<ImapServerKillTest> {};

// Kills at random points of chat and recording saves: whatever the point, an acknowledged item was
// stored, and every item ends up stored exactly once.
TEST_F(ImapServerLongKillTest, TwentyKillsAtRandomPointsLeaveEachItemStoredOnce) {
    testing_support::fault_points points(3);
    SCOPED_TRACE(points.name());
    std::map<saved_kind, size_t> saved;
    for (int kill = 0; kill < 20; ++kill) {
        const auto kind = points.between(0, 1) == 0 ? saved_kind::chat : saved_kind::recording;
        const auto cut = points.between(0, 1) == 0 ? UploadCut::upload : UploadCut::answers;
        const size_t size = kind == saved_kind::chat ? 12000 : recordingBytes;
        const size_t cutAfter = points.between<size_t>(0, size);
        SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(cutAfter) + " bytes");

        const outcome result = killDuringSave(kind, cut, cutAfter, false);
        ++saved[kind];

        EXPECT_LE(result.storedAtRestart, 1u);
        if (result.acknowledged) {
            EXPECT_EQ(result.storedAtRestart, 1u) << "acknowledged but not stored";
        }
    }
    expectEachStoredOnce("Skype chats", saved[saved_kind::chat]);
    expectEachStoredOnce("Skype calls", saved[saved_kind::recording]);
}

} // namespace
} // namespace mailbox
