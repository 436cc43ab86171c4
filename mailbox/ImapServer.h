#pragma once

#include "core/MailServerData.h"
#include "core/Server.h"
#include "mailbox/ChatQueue.h"
#include "mailbox/Forwarder.h"
#include "mailbox/ImapCallback.h"
#include "mailbox/ImapClient.h"
#include "mailbox/ImapPolicy.h"
#include "mailbox/ImapSaver.h"
#include "mailbox/ImapServerEvent.h"
#include "mailbox/ImapServerTimers.h"
#include "mailbox/ReconnectDelay.h"
#include "mailbox/RecordingMail.h"
#include "runtime/msg_queue.h"
#include "runtime/thread.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace core {
class TrayIndicator;
}

namespace mailbox {

class MessageIdIndex;

class TokenRefresher;

struct imap_server_options {
    std::filesystem::path caFile; // trusted besides the system store; empty for none
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(30);
    // The clock that decides which queued chats have gone quiet.
    std::function<runtime::time()> now = runtime::time::now;
    MeasureDuration measureDuration; // the MP3 length of a recording file; empty for the real measurement
    std::shared_ptr<Forwarder> forwarder; // empty: nothing is forwarded
    // Renews a refused access token once per login; empty: a refused token fails the login at once.
    std::shared_ptr<const TokenRefresher> tokenRefresher;
    // When positive, the chat active period in seconds instead of the choice list's, and queued chats are
    // checked at least that often.
    int32_t chatActivePeriodSeconds = 0;
    // The owner's address when the login name is not one (a custom server's plain login); empty: the login
    // name with the mail domain.
    std::string mailAddress;
};

// The mailbox as the core's storage: one worker thread with one IMAP connection carries out every
// request in arrival order, keeps the status, tells the handlers about logins and lost connections,
// and reconnects on its own after a loss.
class ImapServer final : public core::Server, private runtime::thread {
public:
    static constexpr int32_t flushPeriodMs = 15 * 60 * 1000;

    // The mail-server record is read with every login request, on the caller's thread.
    using mail_server_source = std::function<core::MailServerData()>;

    ImapServer(mail_server_source mailServer, core::TrayIndicator& tray,
               std::unique_ptr<ImapServerTimers> timers, imap_server_options options = {});
    ~ImapServer() override;

    void login(const core::LoginData& login, bool force) override;
    // Cuts a transfer in progress short at its next heartbeat.
    void logout() override;
    void saveMessage(const core::MessagePtr& message, bool flush) override;
    void saveMessages(const core::MessageList& messages, bool flush) override;
    void saveChat(const core::ChatPtr& chat, bool force) override;
    void saveChats(const core::ChatList& chats) override;
    void saveChosenChat(const core::ChatPtr& chat) override;
    void saveRecording(const core::CallRecordPtr& call) override;
    void flush() override;
    void backSync(int32_t networkKey, const runtime::time& time, const core::Contact& contact) override;
    // The account's folders without the provider's system folders, as of the last login.
    [[nodiscard]] std::vector<std::string> getLabels() override;
    void setChatActivePeriod(int32_t index) override;
    void setStrictLogin(bool strict) override;

    [[nodiscard]] int32_t chatActivePeriod() const { return chatActivePeriod_.load(); }

private:
    using Event = ImapServerEvent;

    void requestStop() override;
    bool onInitialize() override;
    void onUninitialize() override;
    void run() override;

    void post(Event event);
    void onTimer(int32_t timerId);
    void onMessage(const Event& event);
    void doLogin(const Event& request, bool force, bool reacknowledge);
    void logIn(const Event& request, bool reacknowledge);
    [[nodiscard]] bool loginNeeded();
    void connect();
    // The failure text as the user sees it; nothing when the login worked.
    [[nodiscard]] std::optional<std::string> safeLogin();
    [[nodiscard]] bool renewAccessToken();
    void createFolders();
    void refreshMailboxNames();
    void acknowledgeLogin(bool reacknowledge);
    void doLogout();
    void cancelReconnect();
    // Closes the connection and leaves the status LoggedOut.
    void endSession();
    void loginError(const std::string& text);
    void communicationError(const std::string& text);
    void doReconnect();
    void doTimeout(int32_t timerId);
    void doSaveChats(const core::ChatList& chats);
    void doQueueChat(const core::ChatPtr& chat, bool force);
    void doFlushQueuedChats(bool force);
    void saveQueuedChats(const std::function<bool(const core::Chat&)>& isDue);
    void doSaveChosenChat(const core::ChatPtr& chat);
    void doSaveChat(const core::ChatPtr& chat, ChatSave save = ChatSave::keepingStored);
    void doSaveCall(const core::CallRecordPtr& call);
    // False when a lost connection cut the file off; it is then not stored.
    [[nodiscard]] bool doSaveRecording(const core::CallRecord& call, const RecordingMail& mail,
                                       const RecordingFile& file);
    // Whether the file may be uploaded at all.
    [[nodiscard]] bool withinUploadLimit(const RecordingFile& file) const;
    // Before each save: a connection that no longer answers gets one reconnection attempt.
    void checkConnection();
    // For one saving step; throws pruntime_error when no login has chosen a policy.
    [[nodiscard]] ImapSaver saver();

    runtime::msg_queue<std::unique_ptr<Event>> events_;
    ImapClient client_;
    std::unique_ptr<ImapPolicy> policy_;
    // Per login, like the policy: a new connection reads each folder afresh.
    std::unique_ptr<MessageIdIndex> messageIds_;
    core::TrayIndicator& tray_;
    ImapCallback callback_;
    Event login_{Event::kind::Login};
    std::string ownerAddress_;
    mail_server_source mailServer_;
    imap_server_options options_;
    std::unique_ptr<ImapServerTimers> timers_;
    int32_t flushTimer_ = 0;
    int32_t reconnectTimer_ = 0;
    ReconnectDelay reconnectDelay_;
    ChatQueue queuedChats_;
    std::atomic<bool> strictLogin_ = false;
    std::atomic<int32_t> chatActivePeriod_;
    std::vector<std::string> mailboxNames_;
    mutable std::mutex mailboxNamesLock_;
};

} // namespace mailbox
