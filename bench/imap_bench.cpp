#include "bench/BenchReport.h"
#include "bench/QuietLog.h"
#include "core/ServerHandler.h"
#include "core/TrayIndicator.h"
#include "mailbox/ChatMail.h"
#include "mailbox/ImapClient.h"
#include "mailbox/ImapPolicy.h"
#include "mailbox/ImapServer.h"
#include "mailbox/ImapServerPoolTimers.h"

#include "tests/support/DovecotServer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Chats saved per second through ImapServer into Dovecot, against Python's imaplib sending for each of the
// same mails NOOP, SELECT, a header SEARCH for its Message-Id and APPEND to the same server, with the folder
// already holding 0, 100 and 10 000 mails. The header search makes Dovecot scan the folder, so imaplib's
// rate falls with the folder's size; ours should hardly fall.
namespace {

constexpr const char* password = "bench-Pass1";
constexpr const char* folder = "Skype chats";
constexpr int32_t skypeKey = 5;
constexpr int64_t firstSecond = 1709643720;
constexpr int rounds = 5;

constexpr const char* imaplibScript = R"(
import imaplib, sys, time
host, port, user, secret, folder, manifest = sys.argv[1:7]
mails = []
for line in open(manifest):
    epoch, message_id, path = line.rstrip('\n').split('\t')
    mails.append((int(epoch), message_id, open(path, 'rb').read()))
imap = imaplib.IMAP4(host, int(port))
imap.login(user, secret)
quoted = '"%s"' % folder
start = time.perf_counter()
for epoch, message_id, mime in mails:
    imap.noop()
    imap.select(quoted)
    imap.search(None, 'HEADER', 'MESSAGE-ID', '"%s"' % message_id)
    imap.append(quoted, None, imaplib.Time2Internaldate(epoch), mime)
print(time.perf_counter() - start)
imap.logout()
)";

struct sample_chat {
    core::ChatPtr chat;
    std::string messageId;
    std::string mimeText;
};

// Counts the acknowledgements and lets the measuring thread wait for a number of them; a refused login or a
// lost connection ends the wait with an error.
class AckCounter final : public core::ServerHandler {
public:
    void onLoginAck() override { add(loginAcks_); }
    void onLoginNac(const std::string& error) override { fail("login refused: " + error); }
    void onDisconnect(const std::string& reason) override { fail("connection lost: " + reason); }
    void onSaveMessageAck(const core::MessagePtr&) override {}
    void onSaveChatAck(const core::ChatPtr&) override { add(chatAcks_); }
    void onSaveCallAck(const core::CallRecordPtr&) override {}
    void onSyncMessages(const core::MessageList&) override {}

    void waitForLogin() { waitUntil(loginAcks_, 1); }
    void waitForChats(size_t count) { waitUntil(chatAcks_, count); }

private:
    void add(size_t& counter) {
        std::scoped_lock lock(lock_);
        ++counter;
        changed_.notify_all();
    }
    void fail(std::string failure) {
        std::scoped_lock lock(lock_);
        failure_ = std::move(failure);
        changed_.notify_all();
    }
    void waitUntil(const size_t& counter, size_t count) {
        std::unique_lock lock(lock_);
        if (!changed_.wait_for(lock, std::chrono::minutes(5),
                               [&] { return counter >= count || !failure_.empty(); }))
            throw std::runtime_error("the server did not answer in time");
        if (!failure_.empty())
            throw std::runtime_error(failure_);
    }

    std::mutex lock_;
    std::condition_variable changed_;
    size_t loginAcks_ = 0;
    size_t chatAcks_ = 0;
    std::string failure_;
};

std::vector<sample_chat> sampleChats(int count, const std::string& owner) {
    mailbox::ImapClient unused;
    mailbox::ImapPolicy policy(unused);
    const mailbox::ContactAddress address = [&policy](const std::string& handle) {
        return policy.contactAddress(handle);
    };
    std::vector<sample_chat> chats;
    for (int index = 0; index < count; ++index) {
        core::ChatPtr chat = core::newChat();
        chat->setNetworkKey(skypeKey);
        core::Participants participants;
        participants.setOwnUser("me.handle", "Me");
        participants.add({"anna.k", "Anna", {}});
        chat->setParticipants(participants);
        for (int line = 0; line < 5; ++line) {
            core::MessagePtr message = core::newMessage({firstSecond + index * 600 + line * 20, 0},
                                                        "A line of a chat that is saved for the benchmark",
                                                        core::MessageDirection::Received);
            message->author = core::Contact("anna.k", "Anna", skypeKey);
            message->networkKey = skypeKey;
            chat->addMessage(message);
        }
        const mailbox::ChatMail mail(*chat, owner, address);
        chats.push_back({chat, mail.messageId(), mail.mimeText()});
    }
    return chats;
}

// Mails written straight into the folder's Maildir, which Dovecot indexes at the next SELECT.
void fillFolder(const testing_support::DovecotServer& dovecot, const std::string& user, int count) {
    const std::filesystem::path cur = dovecot.maildir(user) / ("." + std::string(folder)) / "cur";
    struct stat owner {};
    if (::stat(cur.c_str(), &owner) != 0)
        throw std::runtime_error("no folder to fill: " + cur.string());
    for (int index = 0; index < count; ++index) {
        const std::filesystem::path path =
            cur / (std::to_string(firstSecond + index) + ".M" + std::to_string(index) + "P1.bench:2,S");
        std::ofstream(path) << "From: filler@varnolt.example\nSubject: Filler " << index
                            << "\nMessage-Id: <filler-" << index << "@varnolt.example>\n"
                            << "Date: Tue, 05 Mar 2024 13:02:00 +0000\n\nAn older mail.\n";
        if (::chown(path.c_str(), owner.st_uid, owner.st_gid) != 0)
            throw std::runtime_error("cannot hand the mail to Dovecot's account");
    }
}

// Creates the folder, fills it and lets Dovecot index it and cache the searched header before the clock
// runs.
void prepareFolder(const testing_support::DovecotServer& dovecot, const std::string& user, int count) {
    mailbox::ImapClient client;
    if (!client.connect({dovecot.host(), dovecot.imapPort(), false, {}}) || !client.login(user, password))
        throw std::runtime_error("cannot prepare the folder: " + client.lastError());
    (void)client.create(folder);
    fillFolder(dovecot, user, count);
    if (!client.select(folder) || !client.searchHeader("MESSAGE-ID", "<warm-up@varnolt.example>"))
        throw std::runtime_error("cannot prepare the folder: " + client.lastError());
    client.logout();
}

double ourRate(const testing_support::DovecotServer& dovecot, const std::string& user,
               const std::vector<sample_chat>& chats) {
    core::MailServerData mailServer;
    mailServer.provider = core::MailProvider::Custom;
    mailServer.imapHost = dovecot.host();
    mailServer.imapPort = dovecot.imapPort();
    mailServer.domain = "varnolt.example";
    core::TrayIndicator tray;
    AckCounter acks;
    mailbox::ImapServer server([mailServer] { return mailServer; }, tray,
                               std::make_unique<mailbox::ImapServerPoolTimers>());
    server.addHandler(skypeKey, &acks);
    server.login({user, password, false, {}, {}}, false);
    acks.waitForLogin();
    core::ChatList list;
    for (const sample_chat& chat : chats)
        list.push_back(chat.chat);
    const auto start = std::chrono::steady_clock::now();
    server.saveChats(list);
    acks.waitForChats(chats.size());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<double>(chats.size()) / elapsed.count();
}

double imaplibRate(const testing_support::DovecotServer& dovecot, const std::string& user,
                   const std::vector<sample_chat>& chats) {
    testing_support::temp_dir files;
    std::ofstream manifest(files / "manifest");
    for (size_t index = 0; index < chats.size(); ++index) {
        const std::filesystem::path path = files / ("chat-" + std::to_string(index) + ".eml");
        std::ofstream(path, std::ios::binary) << chats[index].mimeText;
        manifest << chats[index].chat->firstMessageTime().seconds() << '\t' << chats[index].messageId << '\t'
                 << path.string() << '\n';
    }
    manifest.close();
    const auto result = testing_support::runProcess({"/usr/bin/python3", "-c", imaplibScript, dovecot.host(),
                                                     std::to_string(dovecot.imapPort()), user, password,
                                                     folder, (files / "manifest").string()});
    if (result.exitCode != 0)
        throw std::runtime_error("imaplib failed: " + result.output);
    return static_cast<double>(chats.size()) / std::stod(result.output);
}

// Every round saves into fresh users, so that each starts from the same folder size; the order of the two
// clients alternates, so that the load of a shared machine falls on both alike.
bench::Measure compare(testing_support::DovecotServer& dovecot, int folderSize, int saves, double goal) {
    bench::Measure measure("chats saved per second into a folder of " + std::to_string(folderSize) + " mails",
                           "imaplib", "chats/s", {bench::Better::Higher, goal});
    for (int round = 0; round < rounds; ++round) {
        const std::string suffix = std::to_string(folderSize) + "-" + std::to_string(round);
        const std::string ourUser = "ours-" + suffix;
        const std::string theirUser = "imaplib-" + suffix;
        const auto chats = sampleChats(saves, ourUser + "@varnolt.example");
        for (const std::string& user : {ourUser, theirUser}) {
            dovecot.addUser(user, password);
            prepareFolder(dovecot, user, folderSize);
        }
        measure.addInTurn(
            round, [&] { return ourRate(dovecot, ourUser, chats); },
            [&] { return imaplibRate(dovecot, theirUser, chats); });
    }
    measure.report();
    return measure;
}

} // namespace

int main() {
    try {
        bench::quietLog();
        // Plain against plain: imaplib runs the same commands without TLS.
        testing_support::DovecotServer dovecot({.offerStartTls = false});
        const auto empty = compare(dovecot, 0, 200, 1.0);
        (void)compare(dovecot, 100, 200, 1.0);
        const auto full = compare(dovecot, 10000, 200, 10.0);
        // Ours in a full folder against ours in an empty one, round by round.
        bench::Measure growth("chats saved per second into a folder of 10000 mails", "ours into an empty one",
                              "chats/s", {bench::Better::Higher, 0.70});
        for (int round = 0; round < rounds; ++round)
            growth.add(full.ours()[static_cast<size_t>(round)], empty.ours()[static_cast<size_t>(round)]);
        growth.report();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "imap_bench: %s\n", error.what());
        return 2;
    }
}
