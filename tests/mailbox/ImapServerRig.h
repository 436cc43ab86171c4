#pragma once

#include "core/Chat.h"
#include "core/Message.h"
#include "core/Participants.h"
#include "core/ServerHandler.h"
#include "core/TrayIndicator.h"
#include "mailbox/ImapServer.h"
#include "mailbox/ImapServerTimers.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/call_log.h"
#include "tests/support/imaplib_folders.h"
#include "tests/support/run_process.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mailbox_testing {

// The names the server worker's tests share; a test file takes them with `using namespace mailbox_testing`.
using core::StatusCode;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using testing_support::waitFor;

inline constexpr const char* password = "s3cret-Pass";
inline constexpr int32_t skypeKey = 5;

// A custom mail server at the address of a scripted (or any) test server on this machine.
inline core::MailServerData customServerAt(const std::string& host, uint16_t port) {
    core::MailServerData mailServer;
    mailServer.provider = core::MailProvider::Custom;
    mailServer.imapHost = host;
    mailServer.imapPort = port;
    mailServer.domain = "varnolt.example";
    return mailServer;
}

// A one-to-one chat of the account's owner with anna.k, without messages yet.
inline core::ChatPtr chatWithAnna() {
    core::ChatPtr made = core::newChat();
    made->setNetworkKey(skypeKey);
    core::Participants participants;
    participants.setOwnUser("me.handle", "Me");
    participants.add({"anna.k", "Anna", {}});
    made->setParticipants(participants);
    return made;
}

// A one-message chat from Anna to the account's owner, to be forwarded to those addresses.
inline core::ChatPtr chatFromAnna(const std::string& text, int64_t sentSeconds, const std::string& forwards) {
    core::ChatPtr made = chatWithAnna();
    core::MessagePtr message = core::newMessage({sentSeconds, 0}, text, core::MessageDirection::Received);
    message->author = core::Contact("anna.k", "Anna", skypeKey);
    message->networkKey = skypeKey;
    made->addMessage(message);
    made->setForwards(forwards);
    return made;
}

// What a server told its handler, one entry per call: "ack", "nac:<text>", "disconnect:<text>".
class RecordingHandler final : public core::ServerHandler {
public:
    void onLoginAck() override { log_.add("ack"); }
    void onLoginNac(const std::string& error) override { log_.add("nac:" + error); }
    void onDisconnect(const std::string& reason) override { log_.add("disconnect:" + reason); }
    void onSaveMessageAck(const core::MessagePtr&) override { log_.add("message ack"); }
    void onSaveChatAck(const core::ChatPtr&) override { log_.add("chat ack"); }
    void onSaveCallAck(const core::CallRecordPtr&) override { log_.add("call ack"); }
    void onSyncMessages(const core::MessageList&) override { log_.add("sync"); }

    [[nodiscard]] std::vector<std::string> calls() const { return log_.calls(); }
    [[nodiscard]] size_t count() const { return calls().size(); }

private:
    testing_support::call_log log_;
};

// Timers that fire only when the test says so: the test clock of the worker's flush and reconnection.
class ManualTimers final : public mailbox::ImapServerTimers {
public:
    struct timer {
        int32_t periodMs;
        callback onTimeout;
        bool active;
    };

    [[nodiscard]] int32_t add(int32_t periodMs, callback onTimeout) override {
        std::scoped_lock lock(lock_);
        timers_.emplace(++lastId_, timer{periodMs, std::move(onTimeout), true});
        return lastId_;
    }
    void remove(int32_t timerId) override {
        std::scoped_lock lock(lock_);
        if (auto found = timers_.find(timerId); found != timers_.end())
            found->second.active = false;
    }

    // The periods of every timer added so far, in order.
    [[nodiscard]] std::vector<int32_t> periods() const {
        std::scoped_lock lock(lock_);
        std::vector<int32_t> all;
        for (const auto& [id, entry] : timers_)
            all.push_back(entry.periodMs);
        return all;
    }
    // The newest timer still registered with this period.
    [[nodiscard]] std::optional<int32_t> active(int32_t periodMs) const {
        std::scoped_lock lock(lock_);
        for (auto entry = timers_.rbegin(); entry != timers_.rend(); ++entry) {
            if (entry->second.active && entry->second.periodMs == periodMs)
                return entry->first;
        }
        return std::nullopt;
    }
    [[nodiscard]] size_t activeCount() const {
        std::scoped_lock lock(lock_);
        size_t count = 0;
        for (const auto& [id, entry] : timers_)
            count += entry.active ? 1 : 0;
        return count;
    }
    void fire(int32_t timerId) {
        callback onTimeout;
        {
            std::scoped_lock lock(lock_);
            onTimeout = timers_.at(timerId).onTimeout;
        }
        onTimeout(timerId);
    }

private:
    mutable std::mutex lock_;
    std::map<int32_t, timer> timers_;
    int32_t lastId_ = 0;
};

// A worker with its own handler, test timers and tray; the handler outlives the worker. The worker reads
// mailServer at every login request, so a test may point it elsewhere before logging in again.
class WorkerRig {
public:
    explicit WorkerRig(core::MailServerData server, mailbox::imap_server_options options = {})
        : mailServer(std::move(server)) {
        tray.setSkypeConnected(true);
        auto owned = std::make_unique<ManualTimers>();
        timers = owned.get();
        this->server = std::make_unique<mailbox::ImapServer>([this] { return mailServer; }, tray,
                                                             std::move(owned), std::move(options));
        this->server->addHandler(skypeKey, &handler);
    }

    [[nodiscard]] bool reaches(core::StatusCode code) const {
        return testing_support::waitFor([this, code] { return server->getStatus().code == code; });
    }
    [[nodiscard]] bool handlerCalls(size_t count) const {
        return testing_support::waitFor([this, count] { return handler.count() >= count; });
    }
    // Everything queued before has been carried out once the repeated login acknowledgement arrives.
    [[nodiscard]] bool settled() {
        const size_t before = handler.count();
        server->login({}, false);
        return testing_support::waitFor([this, before] {
            const auto calls = handler.calls();
            return calls.size() > before && calls.back() == "ack";
        });
    }

    core::MailServerData mailServer;
    RecordingHandler handler;
    core::TrayIndicator tray;
    ManualTimers* timers = nullptr;
    std::unique_ptr<mailbox::ImapServer> server;
};

// One Dovecot for the whole suite; every test has an account named after it.
class DovecotTest : public testing::Test {
protected:
    static void SetUpTestSuite() { dovecot_ = std::make_unique<testing_support::DovecotServer>(); }
    static void TearDownTestSuite() { dovecot_.reset(); }

    void SetUp() override {
        user_ = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::erase(user_, '/');
        dovecot_->addUser(user_, password);
    }
    // A test that took the server away leaves it running for the next. A failed one shows what Dovecot
    // logged, which goes with its folder.
    void TearDown() override {
        if (HasFailure()) {
            std::ifstream log(dovecot_->logFile());
            std::cerr << "Dovecot's log:\n" << log.rdbuf() << '\n';
        }
        if (!dovecot_->isRunning())
            dovecot_->start();
    }

    // The test's server under the custom provider, plain or over TLS.
    [[nodiscard]] static core::MailServerData custom(bool tls) {
        core::MailServerData data;
        data.provider = core::MailProvider::Custom;
        data.imapHost = dovecot_->host();
        data.imapTls = tls;
        data.imapPort = tls ? dovecot_->imapsPort() : dovecot_->imapPort();
        data.domain = "varnolt.example";
        return data;
    }

    // Trusts the test CA, which the plain port needs as much as the TLS one: it offers STARTTLS.
    [[nodiscard]] static mailbox::imap_server_options trustingTheTestCa() {
        mailbox::imap_server_options options;
        options.caFile = dovecot_->caFile();
        return options;
    }

    // Folders as another mail program would have made them.
    void createWithImaplib(const std::vector<std::string>& wireNames) const {
        testing_support::createFoldersWithImaplib(dovecot_->host(), dovecot_->imapPort(), user_, password,
                                                  wireNames);
    }

    static inline std::unique_ptr<testing_support::DovecotServer> dovecot_;
    std::string user_;
};

} // namespace mailbox_testing
