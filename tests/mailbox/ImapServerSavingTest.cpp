#include "mailbox/ImapServer.h"

#include "mailbox/ChatMail.h"
#include "mailbox/ImapClient.h"
#include "mailbox/ImapPolicy.h"
#include "runtime/base64.h"
#include "tests/mailbox/ImapServerRig.h"
#include "tests/mailbox/PolicyScripts.h"
#include "tests/mailbox/UploadStallingProxy.h"
#include "tests/support/ScriptedImapServer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

namespace mailbox {
namespace {

using namespace mailbox_testing;

constexpr int64_t sampleSeconds = 1709643720; // 2024-03-05 13:02:00 UTC
constexpr int32_t uploadLimit = 4096;

// Every mail of a folder as an independent client (Python's imaplib) reads it: one line per mail with
// the flags, the internal date in seconds since 1970 and the whole message in Base64.
constexpr const char* readerScript = R"(
import base64, imaplib, sys, time
host, port, user, secret, folder = sys.argv[1:6]
imap = imaplib.IMAP4(host, int(port))
imap.login(user, secret)
imap.select('"%s"' % folder, readonly=True)
for number in imap.search(None, 'ALL')[1][0].split():
    meta, raw = imap.fetch(number, '(FLAGS INTERNALDATE BODY.PEEK[])')[1][0]
    flags = b','.join(imaplib.ParseFlags(meta)).decode() or '-'
    date = int(time.mktime(imaplib.Internaldate2tuple(meta)))
    print(flags, date, base64.b64encode(raw).decode())
imap.logout()
)";

bool isDisconnect(const std::string& call) {
    return call.starts_with("disconnect:");
}

struct stored_mail {
    std::string flags;
    int64_t internalDate = 0;
    std::string text;
};

std::string header(const std::string& mime, const std::string& name) {
    std::istringstream lines(mime);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(name + ": ")) {
            line.erase(0, name.size() + 2);
            if (line.ends_with('\r'))
                line.pop_back();
            return line;
        }
    }
    return "(none)";
}

// The kinds of what was handed over for forwarding, one entry per forward.
class ForwardLog final : public Forwarder {
public:
    void forward(const forwarding_account&, const std::string& addresses, const std::string&,
                 const std::string&, const std::string& kindName) override {
        std::scoped_lock lock(lock_);
        entries_.push_back(kindName + " to " + addresses);
    }
    [[nodiscard]] std::vector<std::string> entries() const {
        std::scoped_lock lock(lock_);
        return entries_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> entries_;
};

// What the saving tests control of the worker: its clock, the measured recording lengths and the
// forwarding hand-off.
struct SavingInputs {
    [[nodiscard]] imap_server_options options(const std::filesystem::path& caFile) {
        imap_server_options made;
        made.caFile = caFile;
        made.now = [this] { return runtime::time(nowSeconds.load(), 0); };
        made.forwarder = forwards;
        made.measureDuration = [this](const std::filesystem::path& path) {
            return durations.at(path.filename().string());
        };
        return made;
    }

    std::atomic<int64_t> nowSeconds = sampleSeconds;
    std::map<std::string, int32_t> durations;
    std::shared_ptr<ForwardLog> forwards = std::make_shared<ForwardLog>();
};

// A worker logged in to the test's Dovecot user, with its own handler, test timers, clock and tray.
class SavingRig : public SavingInputs, public mailbox_testing::WorkerRig {
public:
    SavingRig(core::MailServerData mailServer, const std::string& user, const std::filesystem::path& caFile)
        : WorkerRig(std::move(mailServer), options(caFile)) {
        server->login({user, password, false, {}, {}}, false);
    }

    [[nodiscard]] bool loggedIn() const { return reaches(StatusCode::LoggedIn); }
    void fireFlushTimer() { timers->fire(*timers->active(ImapServer::flushPeriodMs)); }
};

class ImapServerSavingTest : public mailbox_testing::DovecotTest {
protected:
    void SetUp() override {
        DovecotTest::SetUp();
        core::MailServerData mailServer = custom(false);
        mailServer.recordingLimit = uploadLimit;
        rig_ = std::make_unique<SavingRig>(mailServer, user_, dovecot_->caFile());
        ASSERT_TRUE(rig_->loggedIn()) << rig_->server->getStatus().text;
        ASSERT_TRUE(rig_->handlerCalls(1));
    }
    void TearDown() override {
        rig_.reset();
        DovecotTest::TearDown();
    }

    [[nodiscard]] std::vector<stored_mail> mails(const std::string& folder) const {
        const auto result =
            testing_support::runProcess({"/usr/bin/python3", "-c", readerScript, dovecot_->host(),
                                         std::to_string(dovecot_->imapPort()), user_, password, folder});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::vector<stored_mail> all;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            stored_mail mail;
            std::string encoded;
            fields >> mail.flags >> mail.internalDate >> encoded;
            mail.text = runtime::base64Decode(encoded);
            all.push_back(std::move(mail));
        }
        return all;
    }

    // A one-to-one chat with anna.k whose messages start at the offset from the sample time.
    [[nodiscard]] static core::ChatPtr chat(int64_t firstOffset, std::initializer_list<const char*> texts) {
        core::ChatPtr made = chatWithAnna();
        int64_t offset = firstOffset;
        for (const char* text : texts) {
            core::MessagePtr message =
                core::newMessage({sampleSeconds + offset, 0}, text, core::MessageDirection::Received);
            message->author = core::Contact("anna.k", "Anna", skypeKey);
            message->networkKey = skypeKey;
            made->addMessage(message);
            offset += 30;
        }
        return made;
    }

    [[nodiscard]] std::string expectedMime(const core::Chat& saved) const {
        ImapClient unused;
        ImapPolicy policy(unused);
        return ChatMail(saved, user_ + "@varnolt.example",
                        [&policy](const std::string& handle) { return policy.contactAddress(handle); })
            .mimeText();
    }

    [[nodiscard]] std::vector<std::string> chatAcks() const {
        std::vector<std::string> acks;
        for (const std::string& call : rig_->handler.calls()) {
            if (call != "ack")
                acks.push_back(call);
        }
        return acks;
    }

    std::unique_ptr<SavingRig> rig_;
};

TEST_F(ImapServerSavingTest, StoresAChatOnceAndAcknowledgesASecondSaveAsDuplicate) {
    const core::ChatPtr saved = chat(0, {"Hello <there>", "Bye & thanks"});
    saved->setForwards("friend@example.com");
    const std::string expected = expectedMime(*saved);

    rig_->server->saveChats({saved});
    ASSERT_TRUE(rig_->handlerCalls(2));
    rig_->server->saveChats({saved});
    ASSERT_TRUE(rig_->handlerCalls(3));

    EXPECT_THAT(chatAcks(), ElementsAre("chat ack", "chat ack"));
    const auto stored = mails("Skype chats");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, expected) << "headers and HTML byte for byte";
    EXPECT_EQ(stored[0].internalDate, sampleSeconds);
    EXPECT_THAT(stored[0].flags, Not(HasSubstr("Flagged")));
    EXPECT_EQ(rig_->server->getStatus().code, StatusCode::LoggedIn);
    EXPECT_THAT(rig_->forwards->entries(),
                ElementsAre("Skype chat to friend@example.com", "Skype chat to friend@example.com"))
        << "a duplicate is forwarded all the same";
}

TEST_F(ImapServerSavingTest, AChatGoesIntoAFolderWithANonAsciiName) {
    createWithImaplib({"&AMk-t&AOk-"});
    const core::ChatPtr saved = chat(0, {"bonjour"});
    saved->setFolder("\xc3\x89t\xc3\xa9");

    rig_->server->saveChats({saved});
    ASSERT_TRUE(rig_->handlerCalls(2));

    EXPECT_THAT(chatAcks(), ElementsAre("chat ack"));
    EXPECT_EQ(mails("&AMk-t&AOk-").size(), 1u) << "read back under the name as IMAP writes it";
}

TEST_F(ImapServerSavingTest, TheWorkerStoresItsQueuedChatsWhenItIsDestroyed) {
    rig_->server->saveChat(chat(0, {"still queued"}), false);

    rig_.reset();

    EXPECT_EQ(mails("Skype chats").size(), 1u);
}

TEST_F(ImapServerSavingTest, AFlaggedChatIsStoredFlaggedInItsOwnFolder) {
    ImapClient setup;
    ASSERT_TRUE(setup.connect({dovecot_->host(), dovecot_->imapPort(), false, dovecot_->caFile()}))
        << setup.lastError();
    ASSERT_TRUE(setup.login(user_, password)) << setup.lastError();
    ASSERT_TRUE(setup.create("Work")) << setup.lastError();
    setup.logout();
    const core::ChatPtr saved = chat(0, {"flag me"});
    saved->setFlagged(true);
    saved->setFolder("Work");

    rig_->server->saveChats({saved});
    ASSERT_TRUE(rig_->handlerCalls(2));

    const auto stored = mails("Work");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_THAT(stored[0].flags, HasSubstr("\\Flagged"));
    EXPECT_TRUE(mails("Skype chats").empty());
}

TEST_F(ImapServerSavingTest, AnEmptyChatIsAcknowledgedWithoutStoringAnything) {
    rig_->server->saveChats({chat(0, {})});
    ASSERT_TRUE(rig_->handlerCalls(2));

    EXPECT_THAT(chatAcks(), ElementsAre("chat ack"));
    EXPECT_TRUE(mails("Skype chats").empty());
}

TEST_F(ImapServerSavingTest, TwoChatsStartingInTheSameSecondAreBothStored) {
    const core::ChatPtr first = chat(0, {"first chat"});
    const core::ChatPtr second = chat(0, {"second chat", "goes on"});
    second->setParticipants([] {
        core::Participants others;
        others.setOwnUser("me.handle", "Me");
        others.add({"bob", "Bob", {}});
        return others;
    }());

    rig_->server->saveChat(first, false);
    rig_->server->saveChat(second, false);
    rig_->server->flush();
    ASSERT_TRUE(rig_->handlerCalls(3));

    EXPECT_THAT(chatAcks(), ElementsAre("chat ack", "chat ack"));
    EXPECT_EQ(mails("Skype chats").size(), 2u);
}

TEST_F(ImapServerSavingTest, RepeatedUpdatesOfAChatStoreOnlyItsLatestState) {
    const core::ChatPtr updated = chat(0, {"one"});
    rig_->server->saveChat(updated, false);
    ASSERT_TRUE(rig_->settled());
    updated->addMessage(core::newMessage({sampleSeconds + 90, 0}, "two", core::MessageDirection::Sent));
    const std::string expected = expectedMime(*updated);
    rig_->server->saveChat(updated, false);

    rig_->server->flush();
    ASSERT_TRUE(rig_->settled());

    EXPECT_THAT(chatAcks(), ElementsAre("chat ack"));
    const auto stored = mails("Skype chats");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, expected);
}

// The chat active period is 7200 s unless set otherwise.
TEST_F(ImapServerSavingTest, AnUnforcedFlushStoresOnlyChatsQuietForTheActivePeriod) {
    const core::ChatPtr quiet = chat(0, {"quiet"});
    rig_->server->saveChat(quiet, false);
    rig_->nowSeconds = sampleSeconds + 7199;

    rig_->fireFlushTimer();
    ASSERT_TRUE(rig_->settled());
    EXPECT_TRUE(mails("Skype chats").empty()) << "one second before the period ends";
    EXPECT_THAT(chatAcks(), ElementsAre());

    rig_->nowSeconds = sampleSeconds + 7200;
    rig_->fireFlushTimer();
    ASSERT_TRUE(rig_->settled());
    EXPECT_EQ(mails("Skype chats").size(), 1u);
    EXPECT_THAT(chatAcks(), ElementsAre("chat ack"));
    EXPECT_TRUE(quiet->isEmpty()) << "a flushed chat starts afresh";
}

// The user closed the forced chat: it is stored without a flush, while other queued chats keep waiting.
TEST_F(ImapServerSavingTest, AForcedChatIsStoredAtOnceAndOnlyIt) {
    const core::ChatPtr waiting = chat(0, {"still quiet"});
    const core::ChatPtr closed = chat(60, {"closed by the user"});
    rig_->server->saveChat(waiting, false);
    rig_->server->saveChat(closed, true);

    ASSERT_TRUE(rig_->handlerCalls(2));
    EXPECT_THAT(chatAcks(), ElementsAre("chat ack"));
    const auto stored = mails("Skype chats");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].internalDate, sampleSeconds + 60);
    EXPECT_TRUE(closed->isEmpty()) << "a stored chat starts afresh";
    EXPECT_FALSE(waiting->isEmpty());
}

TEST_F(ImapServerSavingTest, AForcedFlushStoresRecentChatsAndSaveChatsEmptiesTheQueue) {
    rig_->server->saveChat(chat(0, {"recent"}), false);
    rig_->server->flush();
    ASSERT_TRUE(rig_->settled());
    EXPECT_EQ(mails("Skype chats").size(), 1u);

    rig_->server->saveChat(chat(600, {"dropped from the queue"}), false);
    rig_->server->saveChats({chat(1200, {"saved at once"})});
    rig_->server->flush();
    ASSERT_TRUE(rig_->settled());

    const auto stored = mails("Skype chats");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].internalDate, sampleSeconds + 1200);
}

// The user's own save of a chat carries their notes, star and label: a copy stored before (by the quiet
// period or a closed window) gives way to it, and the chats waiting in the queue stay there.
TEST_F(ImapServerSavingTest, TheUsersSaveOfAChatReplacesItsStoredCopyAndKeepsTheQueue) {
    const struct {
        const char* name;
        bool storedBefore;
    } rows[] = {{"stored before", true}, {"not stored yet", false}};
    int64_t offset = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const core::ChatPtr live = chat(offset, {"Lunch on Friday?", "Sure"});
        const core::ChatPtr waiting = chat(offset + 600, {"still quiet"});
        size_t handlerCalls = rig_->handler.calls().size();
        if (row.storedBefore) {
            rig_->server->saveChats({live});
            ASSERT_TRUE(rig_->handlerCalls(++handlerCalls));
        }
        rig_->server->saveChat(waiting, false);
        const auto chosen = std::make_shared<core::Chat>(*live);
        chosen->setNotes(L"Book the caf\u00e9");
        chosen->setFlagged(true);

        rig_->server->saveChosenChat(chosen);
        ASSERT_TRUE(rig_->handlerCalls(++handlerCalls));

        const std::string expected = expectedMime(*chosen);
        std::vector<stored_mail> ofTheChat;
        for (const stored_mail& mail : mails("Skype chats"))
            if (header(mail.text, "Message-Id") == header(expected, "Message-Id"))
                ofTheChat.push_back(mail);
        ASSERT_EQ(ofTheChat.size(), 1u) << "one mail of the chat";
        EXPECT_EQ(ofTheChat[0].text, expected) << "the user's notes, byte for byte";
        EXPECT_THAT(ofTheChat[0].flags, HasSubstr("\\Flagged"));
        EXPECT_FALSE(waiting->isEmpty()) << "the other chat is still queued";

        rig_->server->flush();
        ASSERT_TRUE(rig_->handlerCalls(++handlerCalls));
        const auto all = mails("Skype chats");
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [&](const stored_mail& mail) {
                                    return mail.internalDate == sampleSeconds + offset + 600;
                                }),
                  1);
        offset += 3600;
    }
}

TEST_F(ImapServerSavingTest, AChatSavedWhileTheServerIsAwayIsStoredOnceAfterItReturns) {
    const core::ChatPtr before = chat(0, {"before"});
    const core::ChatPtr during = chat(300, {"during"});
    rig_->server->saveChats({before});
    ASSERT_TRUE(rig_->handlerCalls(2));

    dovecot_->stop();
    rig_->server->saveChats({before, during});
    // The request's connection check fails, then for each chat its reconnection and the save itself.
    ASSERT_TRUE(waitFor([this] { return chatAcks().size() == 6; }));
    EXPECT_EQ(rig_->server->getStatus().code, StatusCode::CommunicationError);
    EXPECT_THAT(chatAcks(),
                ElementsAre("chat ack", StartsWith("disconnect:"), StartsWith("disconnect:"),
                            StartsWith("disconnect:"), StartsWith("disconnect:"), StartsWith("disconnect:")))
        << "no acknowledgement without storing";

    // The next save reconnects first.
    dovecot_->start();
    rig_->server->saveChats({before, during});
    ASSERT_TRUE(waitFor([this] { return std::ranges::count(rig_->handler.calls(), "chat ack") == 3; }));

    const auto stored = mails("Skype chats");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].internalDate, sampleSeconds);
    EXPECT_EQ(stored[1].internalDate, sampleSeconds + 300);
}

// Each failed save is a communication error that comes before the pending reconnection fires.
TEST_F(ImapServerSavingTest, FailuresBeforeThePendingReconnectLengthenItsDelayUntilTheServerReturns) {
    const core::ChatPtr before = chat(0, {"before"});
    const core::ChatPtr during = chat(300, {"during"});
    rig_->server->saveChats({before});
    ASSERT_TRUE(rig_->handlerCalls(2));
    const auto disconnects = [this] { return std::ranges::count_if(rig_->handler.calls(), isDisconnect); };

    dovecot_->stop();
    // The request's reconnection, the chat's reconnection and the chat's selection fail in turn.
    rig_->server->saveChats({during});
    ASSERT_TRUE(waitFor([&] { return disconnects() == 3; }));
    EXPECT_THAT(rig_->timers->periods(), ElementsAre(ImapServer::flushPeriodMs, 10000, 20000, 30000));
    rig_->server->saveChats({before, during});
    ASSERT_TRUE(waitFor([&] { return disconnects() == 8; }));
    EXPECT_THAT(rig_->timers->periods(), ElementsAre(ImapServer::flushPeriodMs, 10000, 20000, 30000, 40000,
                                                     50000, 60000, 60000, 60000));
    EXPECT_EQ(rig_->timers->activeCount(), 2U) << "the flush timer and one pending reconnection";

    rig_->server->logout();
    ASSERT_TRUE(waitFor([this] { return rig_->server->getStatus().code == StatusCode::LoggedOut; }));
    EXPECT_EQ(rig_->timers->activeCount(), 1U) << "a logout drops the pending reconnection";
    rig_->server->login({user_, password, false, {}, {}}, false);
    ASSERT_TRUE(waitFor([&] { return disconnects() == 9; }));
    EXPECT_EQ(rig_->timers->periods().back(), 10000) << "and the delay starts again";

    EXPECT_EQ(std::ranges::count(rig_->handler.calls(), "chat ack"), 1)
        << "nothing is acknowledged while the server is away";

    dovecot_->start();
    rig_->timers->fire(*rig_->timers->active(10000));
    ASSERT_TRUE(rig_->loggedIn()) << rig_->server->getStatus().text;
    rig_->server->saveChats({before, during});
    ASSERT_TRUE(waitFor([this] { return std::ranges::count(rig_->handler.calls(), "chat ack") == 3; }));

    EXPECT_EQ(rig_->timers->activeCount(), 1U) << "the reconnection is done";
    const auto stored = mails("Skype chats");
    ASSERT_EQ(stored.size(), 2u) << "each chat exactly once";
    EXPECT_EQ(stored[0].text, expectedMime(*before));
    EXPECT_EQ(stored[1].text, expectedMime(*during));
}

class ImapServerRecordingTest : public ImapServerSavingTest {
protected:
    // A call with anna.k of 160 seconds whose files hold the given number of bytes each.
    [[nodiscard]] core::CallRecordPtr call(std::initializer_list<std::pair<const char*, size_t>> files) {
        core::CallRecordPtr made = core::newCallRecord(77);
        made->networkKey = skypeKey;
        made->startTime = runtime::time(sampleSeconds, 0);
        made->durationSeconds = 160;
        made->direction = core::CallDirection::Outgoing;
        made->participants.setOwnUser("me.handle", "Me");
        made->participants.add({"anna.k", "Anna", {}});
        for (const auto& [name, size] : files) {
            const std::filesystem::path path = folder_ / name;
            std::ofstream(path, std::ios::binary) << std::string(size, 'A');
            made->recordingFiles.push_back(path);
        }
        return made;
    }

    [[nodiscard]] bool saved(const core::CallRecordPtr& call) {
        const size_t before = rig_->handler.count();
        rig_->server->saveRecording(call);
        return waitFor([this, before] {
            const auto calls = rig_->handler.calls();
            return calls.size() > before && calls.back() == "call ack";
        });
    }

    testing_support::temp_dir folder_;
};

TEST_F(ImapServerRecordingTest, StoresARecordingWithItsFileAttachedAndAcknowledgesASecondSave) {
    rig_->durations = {{"solo.mp3", 100}};
    const core::CallRecordPtr recorded = call({{"solo.mp3", 1000}});
    recorded->flagged = true;
    recorded->forwards = "friend@example.com";

    ASSERT_TRUE(saved(recorded));
    ASSERT_TRUE(saved(recorded));

    const auto stored = mails("Skype calls");
    ASSERT_EQ(stored.size(), 1u) << "the second save finds the first";
    const std::string& mime = stored[0].text;
    EXPECT_EQ(header(mime, "Subject"), "Skype call (0:02:40)");
    EXPECT_EQ(header(mime, "Message-Id"), messageId(sampleSeconds, 100, 77));
    EXPECT_THAT(mime, HasSubstr("audio/mpeg"));
    EXPECT_THAT(mime, HasSubstr("solo.mp3"));
    EXPECT_THAT(stored[0].flags, HasSubstr("\\Flagged"));
    EXPECT_EQ(stored[0].internalDate, sampleSeconds);
    EXPECT_THAT(rig_->forwards->entries(), ElementsAre("Skype call recording to friend@example.com"))
        << "a duplicate recording is not forwarded again";
}

TEST_F(ImapServerRecordingTest, EachPartGetsItsOwnMailStartingWhereTheLastEnded) {
    rig_->durations = {{"a.mp3", 100}, {"b.mp3", 60}};

    ASSERT_TRUE(saved(call({{"a.mp3", 100}, {"b.mp3", 100}})));

    const auto stored = mails("Skype calls");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(header(stored[0].text, "Subject"), "Skype call (0:02:40)(Part 1 of 2)");
    EXPECT_EQ(header(stored[1].text, "Subject"), "Skype call (0:02:40)(Part 2 of 2)");
    EXPECT_EQ(header(stored[0].text, "Message-Id"), messageId(sampleSeconds, 100, 77));
    EXPECT_EQ(header(stored[1].text, "Message-Id"), messageId(sampleSeconds + 100, 60, 77));
}

TEST_F(ImapServerRecordingTest, AFileOverTheUploadLimitIsNotStoredButTheCallIsAcknowledged) {
    rig_->durations = {{"exact.mp3", 10}, {"over.mp3", 10}};

    ASSERT_TRUE(saved(call({{"exact.mp3", uploadLimit}, {"over.mp3", uploadLimit + 1}})));

    const auto stored = mails("Skype calls");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_THAT(header(stored[0].text, "Subject"), HasSubstr("(Part 1 of 2)"));
    EXPECT_THAT(rig_->handler.calls(), testing::Contains("call ack").Times(1));
}

TEST_F(ImapServerRecordingTest, ALogoutAbortsALargeUploadAtTheNextHeartbeat) {
    mailbox_testing::UploadStallingProxy proxy(dovecot_->imapPort(), 1 << 20);
    rig_->mailServer.imapPort = proxy.port();
    rig_->mailServer.recordingLimit = 16 << 20;
    rig_->server->login({user_, password, false, {}, {}}, true);
    ASSERT_TRUE(rig_->settled());
    rig_->durations = {{"large.mp3", 600}};
    const core::CallRecordPtr large = call({{"large.mp3", 6 << 20}});
    const size_t before = rig_->handler.count();

    rig_->server->saveRecording(large);
    // The tray shows a share above 0 % once the client waits to write more of the mail.
    ASSERT_TRUE(waitFor([&] {
        return proxy.stalled() && std::regex_search(rig_->tray.tooltip(), std::regex("recording [1-9]"));
    })) << rig_->tray.tooltip();
    rig_->server->logout();

    ASSERT_TRUE(waitFor([this] { return rig_->server->getStatus().code == StatusCode::LoggedOut; },
                        std::chrono::seconds(2)))
        << "without the abort the worker would wait for the server for a minute";
    const auto calls = rig_->handler.calls();
    EXPECT_THAT(std::vector(calls.begin() + static_cast<ptrdiff_t>(before), calls.end()),
                ElementsAre(StartsWith("disconnect:")))
        << "the cut recording is sent again after the next login";
    EXPECT_EQ(rig_->timers->activeCount(), 1U) << "no reconnection after the logout";
    rig_->server->login({user_, password, false, {}, {}}, false);
    EXPECT_TRUE(rig_->loggedIn()) << rig_->server->getStatus().text;
    EXPECT_TRUE(mails("Skype calls").empty()) << "the cut upload left nothing behind";
}

// A server whose search does not see the new mail yet: the UID from the append still gets the flag.
TEST(ImapServerSavingScriptedTest, AFlaggedChatIsFlaggedByTheUidThatTheAppendReported) {
    testing_support::ScriptedImapServer server(then(
        upToTheSave(),
        {"C: {tag} SELECT \"Skype chats\"", "S: {tag} OK [READ-WRITE] done", "C: {tag} SEARCH {*}",
         "S: * SEARCH", "S: {tag} OK done", "C: {tag} APPEND \"Skype chats\" {*}", "S: + Ready",
         "C: {literal}", "S: {tag} OK [APPENDUID 9 41] done", "C: {tag} NOOP", "S: {tag} OK done",
         "C: {tag} SEARCH {*}", "S: * SEARCH", "S: {tag} OK done", "C: {tag} UID STORE 41 +FLAGS (\\Flagged)",
         "S: {tag} OK stored", "C: {tag} LOGOUT", "S: * BYE", "S: {tag} OK bye"}));
    const core::MailServerData mailServer = mailbox_testing::customServerAt(server.host(), server.port());
    mailbox_testing::WorkerRig rig(mailServer);
    rig.server->login({"someone", password, false, {}, {}}, false);
    core::ChatPtr flagged = core::newChat();
    flagged->setNetworkKey(skypeKey);
    flagged->addMessage(core::newMessage({sampleSeconds, 0}, "flag me", core::MessageDirection::Sent));
    flagged->setFlagged(true);

    rig.server->saveChats({flagged});

    EXPECT_TRUE(waitFor([&server] {
        return std::ranges::any_of(server.received(), [](const std::string& line) {
            return line.ends_with("UID STORE 41 +FLAGS (\\Flagged)");
        });
    })) << server.mismatch();
    EXPECT_THAT(rig.handler.calls(), ElementsAre("ack", "chat ack"));
}

// The stored copy goes only once its replacement is in: a refused append leaves it, and nothing is deleted.
TEST(ImapServerSavingScriptedTest, AChosenChatThatTheServerRefusesLeavesTheStoredCopy) {
    testing_support::ScriptedImapServer server(mailbox_testing::then(
        mailbox_testing::loggedIn(),
        {"C: {tag} SELECT \"Skype chats\"", "S: {tag} OK [READ-WRITE] done", "C: {tag} UID SEARCH {*}",
         "S: * SEARCH 7", "S: {tag} OK done", "C: {tag} APPEND \"Skype chats\" {*}", "S: + Ready",
         "C: {literal}", "S: {tag} NO [OVERQUOTA] mailbox full", "C: {tag} LOGOUT", "S: * BYE",
         "S: {tag} OK bye"}));
    const core::MailServerData mailServer = mailbox_testing::customServerAt(server.host(), server.port());
    auto rig = std::make_unique<mailbox_testing::WorkerRig>(mailServer);
    rig->server->login({"someone", password, false, {}, {}}, false);
    core::ChatPtr chosen = core::newChat();
    chosen->setNetworkKey(skypeKey);
    chosen->addMessage(core::newMessage({sampleSeconds, 0}, "keep me", core::MessageDirection::Sent));
    chosen->setFlagged(true);

    rig->server->saveChosenChat(chosen);
    ASSERT_TRUE(waitFor([&rig] { return rig->handler.calls().size() == 2; }));
    EXPECT_THAT(rig->handler.calls(), ElementsAre("ack", "chat ack")) << "refused while connected: as stored";
    rig.reset();

    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

} // namespace
} // namespace mailbox
