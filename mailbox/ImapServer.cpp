#include "mailbox/ImapServer.h"

#include "core/ChatActivePeriod.h"
#include "core/FatalError.h"
#include "core/TrayIndicator.h"
#include "mailbox/ImapDisplayText.h"
#include "mailbox/ImapLoginNames.h"
#include "mailbox/ImapPolicyFactory.h"
#include "mailbox/ImapSaver.h"
#include "mailbox/MessageIdIndex.h"
#include "mailbox/TokenRefresher.h"
#include "recording/mp3_duration.h"
#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <algorithm>

namespace mailbox {
namespace {

constexpr const char* unencryptedWarning = "Warning: the mail server connection is not encrypted";

} // namespace

using core::StatusCode;

ImapServer::ImapServer(mail_server_source mailServer, core::TrayIndicator& tray,
                       std::unique_ptr<ImapServerTimers> timers, imap_server_options options)
    : runtime::thread("noname"), tray_(tray), callback_(tray), mailServer_(std::move(mailServer)),
      options_(std::move(options)), timers_(std::move(timers)),
      chatActivePeriod_(options_.chatActivePeriodSeconds > 0 ? options_.chatActivePeriodSeconds
                                                             : core::chatActivePeriodSeconds(-1)) {
    if (!options_.measureDuration)
        options_.measureDuration = recording::mp3_duration;
    setStatus({StatusCode::LoggedOut, "Idle"});
    if (!start())
        throw runtime::pruntime_error("ImapServer: the worker thread did not start");
}

// Unlike logout(), the destructor sets the abort flag only once the forced flush is done, so the flush
// completes its uploads while a server that does not answer the logout is still not waited for.
ImapServer::~ImapServer() {
    if (options_.forwarder)
        options_.forwarder->abort();
    // Without a session the flush has nothing to upload, so a login that waits on the server is cut short.
    if (getStatus().code != StatusCode::LoggedIn)
        callback_.setAbort(true);
    flush();
    Event last(Event::kind::Logout);
    last.force = true;
    post(std::move(last));
    stop();
}

void ImapServer::login(const core::LoginData& login, bool force) {
    Event event(Event::kind::Login);
    event.login = login;
    event.mailServer = mailServer_();
    event.force = force;
    post(std::move(event));
}

void ImapServer::logout() {
    callback_.setAbort(true);
    post(Event(Event::kind::Logout));
}

// The mailbox stores messages only as part of their chats.
void ImapServer::saveMessage(const core::MessagePtr&, bool) {}

void ImapServer::saveMessages(const core::MessageList&, bool) {}

void ImapServer::saveChat(const core::ChatPtr& chat, bool force) {
    Event event(Event::kind::QueueChat);
    event.chat = chat;
    event.force = force;
    post(std::move(event));
}

void ImapServer::saveChats(const core::ChatList& chats) {
    Event event(Event::kind::SaveChats);
    event.chats = chats;
    post(std::move(event));
}

void ImapServer::saveChosenChat(const core::ChatPtr& chat) {
    Event event(Event::kind::SaveChosenChat);
    event.chat = chat;
    post(std::move(event));
}

void ImapServer::saveRecording(const core::CallRecordPtr& call) {
    Event event(Event::kind::SaveRecording);
    event.call = call;
    post(std::move(event));
}

void ImapServer::flush() {
    post(Event(Event::kind::FlushQueuedChats));
}

void ImapServer::backSync(int32_t, const runtime::time&, const core::Contact&) {}

std::vector<std::string> ImapServer::getLabels() {
    std::scoped_lock lock(mailboxNamesLock_);
    return mailboxNames_;
}

void ImapServer::setChatActivePeriod(int32_t index) {
    chatActivePeriod_.store(core::chatActivePeriodSeconds(index));
    runtime::logDebug("ImapServer::setChatActivePeriod() set to %d sec", chatActivePeriod_.load());
}

void ImapServer::setStrictLogin(bool strict) {
    strictLogin_.store(strict);
}

void ImapServer::requestStop() {
    thread::requestStop();
    events_.put(nullptr);
}

bool ImapServer::onInitialize() {
    const int32_t shortPeriodMs = options_.chatActivePeriodSeconds * 1000;
    const int32_t periodMs = shortPeriodMs > 0 ? std::min(flushPeriodMs, shortPeriodMs) : flushPeriodMs;
    flushTimer_ = timers_->add(periodMs, [this](int32_t timerId) { onTimer(timerId); });
    return true;
}

void ImapServer::onUninitialize() {
    timers_->remove(flushTimer_);
    flushTimer_ = 0;
    doLogout();
}

// Events queued before the stop are still carried out (the null event marks the stop), so the forced
// flush and the logout that the destructor queues are not lost.
void ImapServer::run() {
    runtime::log_context scope("[imap] ");
    runtime::logDebug("ImapServer::run() enter");
    try {
        for (;;) {
            const std::unique_ptr<Event> event = events_.get(-1);
            if (event)
                onMessage(*event);
            else if (isStopRequested())
                break;
        }
    } catch (const std::exception& error) {
        core::fatalError(std::string("ImapServer::run() ") + error.what());
    } catch (...) {
        core::fatalError("ImapServer::run() unknown exception");
    }
    runtime::logDebug("ImapServer::run() exit");
}

void ImapServer::post(Event event) {
    events_.put(std::make_unique<Event>(std::move(event)));
}

// Runs on the timer thread: only queues.
void ImapServer::onTimer(int32_t timerId) {
    Event event(Event::kind::Timeout);
    event.timerId = timerId;
    post(std::move(event));
}

void ImapServer::onMessage(const Event& event) {
    switch (event.type) {
    case Event::kind::Login:
        doLogin(event, event.force, false);
        break;
    case Event::kind::Logout:
        if (event.force)
            callback_.setAbort(true);
        doLogout();
        break;
    case Event::kind::QueueChat:
        doQueueChat(event.chat, event.force);
        break;
    case Event::kind::SaveChats:
        doSaveChats(event.chats);
        break;
    case Event::kind::SaveChosenChat:
        doSaveChosenChat(event.chat);
        break;
    case Event::kind::SaveRecording:
        doSaveCall(event.call);
        break;
    case Event::kind::Timeout:
        doTimeout(event.timerId);
        break;
    case Event::kind::FlushQueuedChats:
        doFlushQueuedChats(true);
        break;
    default:
        runtime::logError("ImapServer::onMessage() unknown event");
    }
}

void ImapServer::doLogin(const Event& request, bool force, bool reacknowledge) {
    if (!force && !loginNeeded())
        return;
    doLogout();
    logIn(request, reacknowledge);
}

void ImapServer::logIn(const Event& request, bool reacknowledge) {
    setStatus({StatusCode::LoggingIn, "Logging in..."});
    runtime::logInfo("logging in, server: %s, ssl: %d, user: %s, oauth: %d...",
                     request.mailServer.imapHost.c_str(), request.mailServer.imapTls,
                     request.login.user.c_str(), request.login.oauth);
    try {
        login_ = request;
        policy_.reset();
        policy_ = createImapPolicy(login_.mailServer.provider, client_);
        messageIds_ = std::make_unique<MessageIdIndex>(client_);
        const bool loginIsAddress = login_.login.user.find('@') != std::string::npos;
        ownerAddress_ = loginIsAddress || options_.mailAddress.empty()
                            ? mailboxAddress(login_.login.user, login_.mailServer.domain)
                            : options_.mailAddress;
        connect();
        policy_->beforeLogin(login_.login);
        if (const auto failure = safeLogin()) {
            loginError(*failure);
            return;
        }
        policy_->afterLogin(login_.login);
        createFolders();
        refreshMailboxNames();
        acknowledgeLogin(reacknowledge);
    } catch (const runtime::pruntime_error& error) {
        if (strictLogin_.load())
            loginError(error.what());
        else
            communicationError(error.what());
    }
}

// Without force only a logged-out server logs in; otherwise the current state is told again or a
// login is already on its way.
bool ImapServer::loginNeeded() {
    switch (getStatus().code) {
    case StatusCode::LoggedIn:
        notifyLoginAck();
        return false;
    case StatusCode::LoginError:
        notifyLoginNac({});
        return false;
    case StatusCode::LoggedOut:
        return true;
    default:
        return false;
    }
}

void ImapServer::connect() {
    callback_.setAbort(false);
    client_.setProgressCallback([this](int percentDone) { return callback_.onProgress(percentDone); });
    client_.setConnectTimeout(options_.connectTimeout);
    const core::MailServerData& server = login_.mailServer;
    const imap_endpoint endpoint{server.imapHost, static_cast<uint16_t>(server.imapPort), server.imapTls,
                                 options_.caFile};
    if (client_.connect(endpoint)) {
        // Only a server that does not offer STARTTLS gets here in the clear; it still gets the login.
        if (!client_.isEncrypted()) {
            runtime::logWarning("ImapServer::doLogin() %s offers no TLS: logging in unencrypted",
                                server.imapHost.c_str());
            tray_.setWarning(unencryptedWarning);
        }
        return;
    }
    if (client_.lastError().find("socket is not ready for writing") != std::string::npos)
        throw runtime::pruntime_error(runtime::formatText(
            "Mail server %s: IMAP port %d is not accessible.\nIf the internet is connected, please check "
            "whether the port is disabled by local PC firewall or network administrator.",
            server.imapHost.c_str(), server.imapPort));
    throw runtime::pruntime_error(client_.lastError());
}

std::optional<std::string> ImapServer::safeLogin() {
    runtime::logDebug("ImapServer::safeLogin() login attempt");
    const core::LoginData& login = login_.login;
    if (!login.oauth) {
        if (client_.login(login.user, login.password))
            return std::nullopt;
        return policy_->translateLoginError(client_.lastError());
    }
    if (client_.authenticateXoauth2(xoauth2InitialResponse(login.user, login.accessToken)))
        return std::nullopt;
    if (renewAccessToken() &&
        client_.authenticateXoauth2(xoauth2InitialResponse(login.user, login.accessToken)))
        return std::nullopt;
    runtime::logDebug("login error: %s", client_.lastResponse().c_str());
    return policy_->translateLoginError(client_.lastResponse());
}

// After a refused token: true when a new one is in the login for the one more try.
bool ImapServer::renewAccessToken() {
    if (!options_.tokenRefresher)
        return false;
    auto accessToken = options_.tokenRefresher->renew(login_.login);
    if (!accessToken)
        return false;
    login_.login.accessToken = std::move(*accessToken);
    return true;
}

// A folder that exists already is refused, which is fine.
void ImapServer::createFolders() {
    (void)client_.create(policy_->chatsFolder());
    (void)client_.create(policy_->callsFolder());
}

// Folders under "[...]" are the provider's own, such as Gmail's, and not for the user to choose.
void ImapServer::refreshMailboxNames() {
    const auto folders = client_.list("", "*");
    if (!folders)
        throw runtime::pruntime_error(client_.lastError());
    std::vector<std::string> names;
    for (const std::string& folder : *folders) {
        if (!folder.starts_with('['))
            names.push_back(folder);
    }
    std::scoped_lock lock(mailboxNamesLock_);
    mailboxNames_ = std::move(names);
}

void ImapServer::acknowledgeLogin(bool reacknowledge) {
    runtime::logInfo("login ack");
    cancelReconnect();
    tray_.setMailConnected(true);
    setStatus({StatusCode::LoggedIn, "Idle"});
    if (!reacknowledge)
        notifyLoginAck();
}

void ImapServer::doLogout() {
    if (getStatus().code == StatusCode::LoggedOut)
        return;
    runtime::logDebug("ImapServer::doLogout()");
    cancelReconnect();
    endSession();
}

void ImapServer::cancelReconnect() {
    if (reconnectTimer_ == 0)
        return;
    timers_->remove(reconnectTimer_);
    reconnectTimer_ = 0;
    reconnectDelay_.reset();
}

void ImapServer::endSession() {
    const StatusCode before = getStatus().code;
    client_.logout();
    policy_.reset();
    messageIds_.reset();
    client_ = ImapClient();
    tray_.setWarning({});
    setStatus({StatusCode::LoggedOut, "Logged out"});
    if (before == StatusCode::LoggedIn || before == StatusCode::CommunicationError)
        tray_.setMailConnected(false);
}

void ImapServer::loginError(const std::string& text) {
    runtime::logWarning("login error: %s", text.c_str());
    cancelReconnect();
    const std::string display = imapDisplayText(text);
    setStatus({StatusCode::LoginError, display});
    notifyLoginNac(display);
}

void ImapServer::communicationError(const std::string& text) {
    runtime::logWarning("communication error: %s", text.c_str());
    // The attempt is scheduled first, so whoever sees the status also finds it pending.
    if (reconnectTimer_ != 0) {
        timers_->remove(reconnectTimer_);
        reconnectDelay_.lengthen();
    }
    reconnectTimer_ =
        timers_->add(reconnectDelay_.milliseconds(), [this](int32_t timerId) { onTimer(timerId); });
    const std::string display = imapDisplayText(text);
    setStatus({StatusCode::CommunicationError, display});
    notifyDisconnect(display);
}

// Unlike a logout, the attempt keeps a pending reconnection: should it fail, the failure came before that
// reconnection fired and lengthens its delay.
void ImapServer::doReconnect() {
    runtime::logDebug("ImapServer::doReconnect()");
    const bool loggedIn = getStatus().code == StatusCode::LoggedIn;
    const Event request = login_;
    endSession();
    logIn(request, loggedIn);
}

void ImapServer::doTimeout(int32_t timerId) {
    runtime::logDebug("ImapServer::doTimeout() timer: %d", timerId);
    const StatusCode status = getStatus().code;
    if (timerId == reconnectTimer_ && status == StatusCode::CommunicationError) {
        // The pending attempt is firing: a failure now starts a new row at the shortest delay.
        cancelReconnect();
        doReconnect();
    } else if (timerId == flushTimer_ && status == StatusCode::LoggedIn)
        doFlushQueuedChats(false);
}

// The connection is checked even for an empty list, so that a save request always finds a lost server.
void ImapServer::doSaveChats(const core::ChatList& chats) {
    tray_.beginSaving();
    checkConnection();
    queuedChats_.clear();
    for (const core::ChatPtr& chat : chats)
        doSaveChat(chat);
    tray_.endSaving();
}

// The chat is a copy of one the messenger side keeps: that one may still be queued, and is found stored
// once it is due, unless it grew meanwhile.
void ImapServer::doSaveChosenChat(const core::ChatPtr& chat) {
    tray_.beginSaving();
    doSaveChat(chat, ChatSave::replacingStored);
    tray_.endSaving();
}

// A forced chat was closed by the user, who expects it in the mailbox now rather than after the quiet
// period.
void ImapServer::doQueueChat(const core::ChatPtr& chat, bool force) {
    queuedChats_.put(chat);
    if (force)
        saveQueuedChats([&chat](const core::Chat& queued) { return &queued == chat.get(); });
}

// A chat is due once it has been quiet for the chat active period.
void ImapServer::doFlushQueuedChats(bool force) {
    runtime::logDebug("ImapServer::doFlushQueuedChats()");
    const runtime::time now = options_.now();
    const runtime::time_span quiet(chatActivePeriod_.load(), 0);
    saveQueuedChats([force, now, quiet](const core::Chat& chat) {
        return force || chat.lastMessageTime().add(quiet) <= now;
    });
}

void ImapServer::saveQueuedChats(const std::function<bool(const core::Chat&)>& isDue) {
    for (const core::ChatPtr& chat : queuedChats_.takeDue(isDue)) {
        doSaveChat(chat);
        chat->clearMessages();
    }
}

// Without an acknowledgement the core keeps the chat as unsaved, so only a chat that is stored, found
// stored already or not worth storing is acknowledged.
void ImapServer::doSaveChat(const core::ChatPtr& chat, ChatSave save) {
    checkConnection();
    try {
        if (chat->isEmpty()) {
            runtime::logError("ImapServer::doSaveChat() chat %s has no messages",
                              chat->firstMessageTime().format(runtime::time::standardForm).c_str());
            notifySaveChatAck(chat);
            return;
        }
        saver().storeChat(
            *chat, [this, &chat] { notifySaveChatAck(chat); }, save);
    } catch (const runtime::pruntime_error& error) {
        runtime::logDebug("ImapServer::doSaveChat() failed: %s", error.what());
        communicationError(error.what());
    }
}

// The call is acknowledged once, after all its files, unless a lost connection cut one of them off: then
// the core keeps the call as unsaved and sends it again after the next login, when the files stored by
// now are found as duplicates. A file the server refused or that is over the upload limit is not retried.
void ImapServer::doSaveCall(const core::CallRecordPtr& call) {
    tray_.beginSaving();
    callback_.setReport(true);
    bool settled = true;
    try {
        const RecordingMail mail = saver().recordingMail(*call);
        for (const RecordingFile& file : mail.files(options_.measureDuration))
            settled = doSaveRecording(*call, mail, file) && settled;
    } catch (const runtime::pruntime_error& error) {
        runtime::logDebug("ImapServer::doSaveRecording() failed");
        communicationError(error.what());
        settled = false;
    }
    if (settled)
        notifySaveCallAck(call);
    callback_.setReport(false);
    tray_.endSaving();
}

bool ImapServer::doSaveRecording(const core::CallRecord& call, const RecordingMail& mail,
                                 const RecordingFile& file) {
    checkConnection();
    if (!withinUploadLimit(file))
        return true;
    try {
        saver().storeRecording(call, mail, file);
        return true;
    } catch (const runtime::pruntime_error& error) {
        runtime::logDebug("ImapServer::doSaveRecording() failed");
        communicationError(error.what());
        return false;
    }
}

bool ImapServer::withinUploadLimit(const RecordingFile& file) const {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file.path, error);
    if (error) {
        runtime::logWarning("ImapServer::doSaveRecording() cannot read %s: %s", file.path.string().c_str(),
                            error.message().c_str());
        return false;
    }
    runtime::logDebug("ImapServer::doSaveRecording() file size: %llu", static_cast<unsigned long long>(size));
    const int32_t limit = login_.mailServer.recordingLimit;
    if (limit < 0 || static_cast<uintmax_t>(limit) < size) {
        runtime::logWarning("ImapServer::doSaveRecording() upload limit %d Bytes", limit);
        return false;
    }
    return true;
}

void ImapServer::checkConnection() {
    if (!client_.noop())
        doReconnect();
}

ImapSaver ImapServer::saver() {
    if (!policy_)
        throw runtime::pruntime_error("not logged in to the mail server");
    return ImapSaver(client_, *policy_, *messageIds_, {login_.login, login_.mailServer, ownerAddress_},
                     options_.forwarder.get());
}

} // namespace mailbox
