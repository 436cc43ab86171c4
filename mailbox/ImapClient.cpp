#include "mailbox/ImapClient.h"

#include "mailbox/CancelSignal.h"
#include "mailbox/EtpanResult.h"
#include "mailbox/EtpanValues.h"
#include "mailbox/ImapErrorReport.h"
#include "mailbox/ImapQuoting.h"
#include "mailbox/ModifiedUtf7.h"
#include "mailbox/SocketStream.h"
#include "mailbox/StreamDriver.h"
#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <algorithm>
#include <cstring>
#include <libetpan/libetpan.h>
#include <utility>

namespace mailbox {
namespace {

constexpr const char* failedLogin = "Received failed login response from IMAP server";

template <class T, void (*Free)(T*)> struct etpan_deleter {
    void operator()(T* value) const { Free(value); }
};
template <class T, void (*Free)(T*)> using etpan_ptr = std::unique_ptr<T, etpan_deleter<T, Free>>;

using clist_ptr = std::unique_ptr<clist, void (*)(clist*)>;

// The command word for failure texts, never its arguments (they may be secret).
std::string commandName(std::string_view command) {
    const std::string_view verb = command.substr(0, command.find(' '));
    if (verb != "UID" && verb != "uid")
        return std::string(verb);
    const std::string_view rest = command.substr(std::min(command.size(), verb.size() + 1));
    return std::string(verb) + " " + std::string(rest.substr(0, rest.find(' ')));
}

bool isContinuation(const char* line) {
    return line != nullptr && line[0] == '+';
}

} // namespace

struct imap_traffic {
    imap_traffic()
        : control{cancel,
                  [this] { return !progress || progress(percentDone) == progress_verdict::proceed; },
                  ImapClient::heartbeatInterval,
                  std::chrono::seconds(30),
                  std::chrono::seconds(60),
                  {}} {}

    void startCommand() {
        response.clear();
        lastError.clear();
        control.failure.clear();
        percentDone = 0;
    }

    CancelSignal cancel;
    progress_callback progress;
    int percentDone = 0;
    stream_control control;
    std::string response; // what the server sent for the current command
    std::string lastError;
};

namespace {

void captureResponse(mailimap*, int logType, const char* data, size_t size, void* context) {
    if (logType == MAILSTREAM_LOG_TYPE_DATA_RECEIVED)
        static_cast<imap_traffic*>(context)->response.append(data, size);
}

void trackUpload(size_t current, size_t maximum, void* context) {
    if (maximum > 0)
        static_cast<imap_traffic*>(context)->percentDone =
            static_cast<int>(std::min<size_t>(100, current * 100 / maximum));
}

// Throws pruntime_error naming the step and the reason when libetpan reports a failure.
void require(int result, const char* step, const imap_traffic& traffic) {
    if (etpanSucceeded(result))
        return;
    const std::string reason =
        traffic.control.failure.empty() ? explainEtpanResult(result) : traffic.control.failure;
    throw runtime::pruntime_error(reason.empty() ? std::string(step) : std::string(step) + ": " + reason);
}

// libetpan keeps the capabilities the server names with the session, and its lookups expect a list there:
// a server that names none, or names an empty list, would leave none.
void settleCapabilities(mailimap& session) {
    mailimap_connection_info* info = session.imap_connection_info;
    if (info == nullptr)
        return;
    if (info->imap_capability == nullptr)
        info->imap_capability = mailimap_capability_data_new(clist_new());
    else if (info->imap_capability->cap_list == nullptr)
        info->imap_capability->cap_list = clist_new();
}

// Like libetpan's own commands: the tag, the line, then the answer. A continuation request gets an empty
// line, which declines it (and ends a failed SASL exchange, as XOAUTH2 expects).
int exchangeRaw(mailimap* session, std::string_view command) {
    const int tagged = mailimap_send_current_tag(session);
    if (tagged != MAILIMAP_NO_ERROR)
        return tagged;
    const std::string line = std::string(command) + "\r\n";
    if (mailstream_write(session->imap_stream, line.data(), line.size()) < 0 ||
        mailstream_flush(session->imap_stream) < 0 || mailimap_read_line(session) == nullptr)
        return MAILIMAP_ERROR_STREAM;
    while (isContinuation(session->imap_stream_buffer->str)) {
        if (mailstream_write(session->imap_stream, "\r\n", 2) < 0 ||
            mailstream_flush(session->imap_stream) < 0 || mailimap_read_line(session) == nullptr)
            return MAILIMAP_ERROR_STREAM;
    }
    mailimap_response* response = nullptr;
    const int parsed = mailimap_parse_response(session, &response);
    if (parsed != MAILIMAP_NO_ERROR)
        return parsed;
    const int state = response->rsp_resp_done->rsp_data.rsp_tagged->rsp_cond_state->rsp_type;
    mailimap_response_free(response);
    return state == MAILIMAP_RESP_COND_STATE_OK ? MAILIMAP_NO_ERROR : MAILIMAP_ERROR_CUSTOM_COMMAND;
}

// Not mailimap_capability: it copies the stored list right after parsing the answer, before anything can
// settle a "* CAPABILITY" that named nothing.
int askCapabilities(mailimap& session) {
    const int result = exchangeRaw(&session, "CAPABILITY");
    settleCapabilities(session);
    return result;
}

void readCapabilities(mailimap& session, const imap_traffic& traffic) {
    require(askCapabilities(session), "CAPABILITY failed", traffic);
}

// Whether the server has named its capabilities, in its greeting or an answer.
bool knowsCapabilities(mailimap& session) {
    if (session.imap_connection_info == nullptr || session.imap_connection_info->imap_capability == nullptr)
        return false;
    settleCapabilities(session);
    return true;
}

// True once the session runs through TLS, false when the server does not offer STARTTLS (or logged the
// session in with its greeting, after which STARTTLS is not allowed). Every failure on the way throws: a
// server that offers TLS never gets the login in the clear.
bool startTlsWhenOffered(mailimap& session, const imap_endpoint& endpoint, const imap_traffic& traffic) {
    if (session.imap_state != MAILIMAP_STATE_NON_AUTHENTICATED)
        return false;
    if (!knowsCapabilities(session))
        readCapabilities(session, traffic);
    if (mailimap_has_extension(&session, "STARTTLS") == 0)
        return false;
    // libetpan refuses an answer followed by more in the clear, which anyone on the way could have put there.
    require(mailimap_starttls(&session), "STARTTLS failed", traffic);
    socketStreamOf(session.imap_stream).upgradeToTls(endpoint);
    // Those from before TLS may have been tampered with.
    readCapabilities(session, traffic);
    return true;
}

// The list a fetch handed over. When the server refuses the command, libetpan has freed the list already
// (and may leave the pointer to it behind).
clist_ptr fetchedList(int result, clist* found) {
    return {etpanSucceeded(result) ? found : nullptr, mailimap_fetch_list_free};
}

// The number, UID and header text of each message in a FETCH answer.
std::vector<message_headers> headersOf(clist* messages) {
    std::vector<message_headers> headers;
    if (messages == nullptr)
        return headers;
    for (clistiter* at = clist_begin(messages); at != nullptr; at = clist_next(at)) {
        const auto* message = static_cast<mailimap_msg_att*>(clist_content(at));
        message_headers& entry = headers.emplace_back(message_headers{message->att_number, 0, {}});
        for (clistiter* item = clist_begin(message->att_list); item != nullptr; item = clist_next(item)) {
            const auto* attribute = static_cast<mailimap_msg_att_item*>(clist_content(item));
            if (attribute->att_type != MAILIMAP_MSG_ATT_ITEM_STATIC)
                continue;
            const mailimap_msg_att_static& value = *attribute->att_data.att_static;
            if (value.att_type == MAILIMAP_MSG_ATT_UID)
                entry.uid = value.att_data.att_uid;
            else if (value.att_type == MAILIMAP_MSG_ATT_BODY_SECTION &&
                     value.att_data.att_body_section->sec_body_part != nullptr)
                entry.text.assign(value.att_data.att_body_section->sec_body_part,
                                  value.att_data.att_body_section->sec_length);
        }
    }
    return headers;
}

} // namespace

void ImapClient::session_deleter::operator()(mailimap* session) const {
    // Closed here rather than by mailimap_free, which would first send LOGOUT and wait for its answer.
    if (session->imap_stream != nullptr) {
        mailstream_close(session->imap_stream);
        session->imap_stream = nullptr;
    }
    mailimap_free(session);
}

ImapClient::ImapClient() : traffic_(std::make_unique<imap_traffic>()) {}

ImapClient::~ImapClient() {
    drop();
}

ImapClient::ImapClient(ImapClient&& other) noexcept = default;

ImapClient& ImapClient::operator=(ImapClient&& other) noexcept {
    // The session's stream reports to the traffic record, so the session goes first.
    drop();
    traffic_ = std::move(other.traffic_);
    session_ = std::move(other.session_);
    state_ = std::exchange(other.state_, {});
    return *this;
}

void ImapClient::setProgressCallback(progress_callback callback) {
    traffic_->progress = std::move(callback);
}

void ImapClient::setConnectTimeout(std::chrono::milliseconds timeout) {
    traffic_->control.connectTimeout = timeout;
}

void ImapClient::setResponseTimeout(std::chrono::milliseconds timeout) {
    traffic_->control.responseTimeout = timeout;
}

bool ImapClient::connect(const imap_endpoint& endpoint) {
    drop();
    traffic_->cancel.reset();
    traffic_->startCommand();
    const std::string failure = runtime::formatText("Cannot connect to the IMAP server %s port %u",
                                                    endpoint.host.c_str(), endpoint.port);
    std::unique_ptr<mailimap, session_deleter> session(mailimap_new(0, nullptr));
    if (!session)
        return fail({failure, explainEtpanResult(MAILIMAP_ERROR_MEMORY)});
    mailimap_set_logger(session.get(), captureResponse, traffic_.get());
    mailimap_set_progress_callback(session.get(), trackUpload, nullptr, traffic_.get());
    bool encrypted = endpoint.tls;
    try {
        const int result =
            mailimap_connect(session.get(), newMailstream(SocketStream::open(endpoint, traffic_->control)));
        if (!etpanSucceeded(result))
            return fail({failure, traffic_->control.failure.empty() ? explainEtpanResult(result)
                                                                    : traffic_->control.failure});
        if (!endpoint.tls)
            encrypted = startTlsWhenOffered(*session, endpoint, *traffic_);
    } catch (const runtime::pruntime_error& error) {
        return fail({failure, error.what()});
    }
    session_ = std::move(session);
    state_.encrypted = encrypted;
    return true;
}

bool ImapClient::isEncrypted() const {
    return session_ && state_.encrypted;
}

bool ImapClient::login(std::string_view user, std::string_view password) {
    if (!begin("LOGIN failed", {user, password}))
        return false;
    const int result =
        mailimap_login(session_.get(), std::string(user).c_str(), std::string(password).c_str());
    return finish(result, result == MAILIMAP_ERROR_LOGIN ? failedLogin : "LOGIN failed");
}

bool ImapClient::authenticateXoauth2(std::string_view initialResponse) {
    if (!begin(failedLogin, {initialResponse}))
        return false;
    mailstream_set_privacy(session_->imap_stream, 0);
    const int result = exchangeRaw(session_.get(), "AUTHENTICATE XOAUTH2 " + std::string(initialResponse));
    if (session_ && session_->imap_stream != nullptr)
        mailstream_set_privacy(session_->imap_stream, 1);
    if (result == MAILIMAP_NO_ERROR)
        session_->imap_state = MAILIMAP_STATE_AUTHENTICATED;
    return finish(result, result == MAILIMAP_ERROR_CUSTOM_COMMAND ? failedLogin : "AUTHENTICATE failed");
}

std::optional<std::string> ImapClient::rawCommand(std::string_view command) {
    const std::string failure = commandName(command) + " failed";
    if (!begin(failure.c_str(), {command}) || !finish(exchangeRaw(session_.get(), command), failure.c_str()))
        return std::nullopt;
    return traffic_->response;
}

bool ImapClient::create(std::string_view folder) {
    if (!begin("CREATE failed", {folder}))
        return false;
    const auto name = wireName(folder, "CREATE failed");
    return name && finish(mailimap_create(session_.get(), name->c_str()), "CREATE failed");
}

std::optional<std::vector<std::string>> ImapClient::list(std::string_view reference,
                                                         std::string_view pattern) {
    if (!begin("LIST failed", {reference, pattern}))
        return std::nullopt;
    const auto wireReference = wireName(reference, "LIST failed");
    const auto wirePattern = wireName(pattern, "LIST failed");
    if (!wireReference || !wirePattern)
        return std::nullopt;
    clist* found = nullptr;
    const int result = mailimap_list(session_.get(), wireReference->c_str(), wirePattern->c_str(), &found);
    const clist_ptr folders(found, mailimap_list_result_free);
    if (!finish(result, "LIST failed"))
        return std::nullopt;
    std::vector<std::string> names;
    for (clistiter* at = clist_begin(found); at != nullptr; at = clist_next(at)) {
        try {
            names.push_back(
                decodeModifiedUtf7(static_cast<mailimap_mailbox_list*>(clist_content(at))->mb_name));
        } catch (const runtime::pruntime_error& error) {
            runtime::logWarning("ImapClient::list() leaves a folder out: %s", error.what());
        }
    }
    return names;
}

bool ImapClient::select(std::string_view folder) {
    if (!begin("SELECT failed", {folder}))
        return false;
    const auto name = wireName(folder, "SELECT failed");
    if (!name)
        return false;
    // A failed SELECT leaves no folder selected.
    state_.selectedFolder.clear();
    if (!finish(mailimap_select(session_.get(), name->c_str()), "SELECT failed"))
        return false;
    state_.uidsSticky = traffic_->response.find("[UIDNOTSTICKY]") == std::string::npos;
    state_.selectedFolder = folder;
    return true;
}

uint32_t ImapClient::messageCount() const {
    return session_ && session_->imap_selection_info != nullptr ? session_->imap_selection_info->sel_exists
                                                                : 0;
}

selected_folder ImapClient::selectedFolder() const {
    if (!session_ || session_->imap_selection_info == nullptr)
        return {};
    const mailimap_selection_info& info = *session_->imap_selection_info;
    return {info.sel_uidvalidity, info.sel_uidnext, state_.uidsSticky};
}

const std::string& ImapClient::selectedFolderName() const {
    return state_.selectedFolder;
}

std::optional<bool> ImapClient::supportsUidPlus() {
    if (!begin("CAPABILITY failed"))
        return std::nullopt;
    if (!knowsCapabilities(*session_) && !finish(askCapabilities(*session_), "CAPABILITY failed"))
        return std::nullopt;
    return mailimap_has_uidplus(session_.get()) != 0;
}

std::optional<std::vector<uint32_t>> ImapClient::searchHeader(std::string_view field, std::string_view value,
                                                              message_numbering numbering) {
    if (!begin("SEARCH failed", {field, value}))
        return std::nullopt;
    // The key owns both strings.
    const etpan_ptr<mailimap_search_key, mailimap_search_key_free> key(mailimap_search_key_new_header(
        ::strndup(field.data(), field.size()), ::strndup(value.data(), value.size())));
    const bool ascii =
        std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    clist* found = nullptr;
    const char* charset = ascii ? nullptr : "UTF-8";
    const int result = numbering == message_numbering::uid
                           ? mailimap_uid_search(session_.get(), charset, key.get(), &found)
                           : mailimap_search(session_.get(), charset, key.get(), &found);
    const clist_ptr numbers(found, mailimap_search_result_free);
    if (!finish(result, "SEARCH failed"))
        return std::nullopt;
    std::vector<uint32_t> matches;
    for (clistiter* at = clist_begin(found); at != nullptr; at = clist_next(at))
        matches.push_back(*static_cast<uint32_t*>(clist_content(at)));
    return matches;
}

std::optional<std::vector<message_headers>> ImapClient::fetchHeaders(uint32_t first, uint32_t count) {
    if (!begin("FETCH failed"))
        return std::nullopt;
    const uint32_t last = std::min<uint64_t>(uint64_t{first} + count - 1, messageCount());
    if (first == 0 || count == 0 || first > last)
        return std::vector<message_headers>{};
    const etpan_ptr<mailimap_set, mailimap_set_free> range(mailimap_set_new_interval(first, last));
    const etpan_ptr<mailimap_fetch_type, mailimap_fetch_type_free> what(mailimap_fetch_type_new_fetch_att(
        mailimap_fetch_att_new_body_peek_section(mailimap_section_new_header())));
    clist* found = nullptr;
    const int result = mailimap_fetch(session_.get(), range.get(), what.get(), &found);
    const clist_ptr messages(fetchedList(result, found));
    if (!finish(result, "FETCH failed"))
        return std::nullopt;
    return headersOf(found);
}

std::optional<std::vector<message_headers>> ImapClient::fetchFieldFromUid(uint32_t firstUid,
                                                                          std::string_view field) {
    if (!begin("UID FETCH failed", {field}))
        return std::nullopt;
    // 0 stands for "*"; the lists own their strings.
    const etpan_ptr<mailimap_set, mailimap_set_free> uids(mailimap_set_new_interval(firstUid, 0));
    clist* fields = clist_new();
    clist_append(fields, ::strndup(field.data(), field.size()));
    const etpan_ptr<mailimap_fetch_type, mailimap_fetch_type_free> what(
        mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(what.get(), mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(
        what.get(), mailimap_fetch_att_new_body_peek_section(
                        mailimap_section_new_header_fields(mailimap_header_list_new(fields))));
    return fetchByUid(uids.get(), what.get());
}

std::optional<bool> ImapClient::holdsUid(uint32_t uid) {
    if (!begin("UID FETCH failed"))
        return std::nullopt;
    const etpan_ptr<mailimap_set, mailimap_set_free> uids(mailimap_set_new_single(uid));
    const etpan_ptr<mailimap_fetch_type, mailimap_fetch_type_free> what(
        mailimap_fetch_type_new_fetch_att(mailimap_fetch_att_new_uid()));
    const auto found = fetchByUid(uids.get(), what.get());
    if (!found)
        return std::nullopt;
    return std::ranges::any_of(*found, [uid](const message_headers& message) { return message.uid == uid; });
}

std::optional<std::vector<message_headers>> ImapClient::fetchByUid(mailimap_set* uids,
                                                                   mailimap_fetch_type* what) {
    clist* found = nullptr;
    const int result = mailimap_uid_fetch(session_.get(), uids, what, &found);
    const clist_ptr messages(fetchedList(result, found));
    if (!finish(result, "UID FETCH failed"))
        return std::nullopt;
    return headersOf(found);
}

std::optional<uint32_t> ImapClient::append(std::string_view folder, std::string_view message,
                                           std::span<const message_flag> flags, runtime::time internalDate) {
    if (!begin("APPEND failed", {folder}))
        return std::nullopt;
    const auto name = wireName(folder, "APPEND failed");
    if (!name)
        return std::nullopt;
    const etpan_ptr<mailimap_flag_list, mailimap_flag_list_free> flagList(newEtpanFlagList(flags));
    const etpan_ptr<mailimap_date_time, mailimap_date_time_free> date(newEtpanDateTime(internalDate));
    uint32_t validity = 0;
    uint32_t uid = 0;
    const int result = mailimap_uidplus_append(session_.get(), name->c_str(), flagList.get(), date.get(),
                                               message.data(), message.size(), &validity, &uid);
    if (!finish(result, "APPEND failed"))
        return std::nullopt;
    return uid;
}

bool ImapClient::addFlags(std::span<const uint32_t> messages, message_numbering numbering,
                          std::span<const message_flag> flags) {
    if (!begin("STORE failed"))
        return false;
    if (messages.empty())
        return true;
    const etpan_ptr<mailimap_set, mailimap_set_free> set(mailimap_set_new_empty());
    for (const uint32_t number : messages)
        mailimap_set_add_single(set.get(), number);
    const etpan_ptr<mailimap_store_att_flags, mailimap_store_att_flags_free> change(
        mailimap_store_att_flags_new_add_flags(newEtpanFlagList(flags)));
    const int result = numbering == message_numbering::uid
                           ? mailimap_uid_store(session_.get(), set.get(), change.get())
                           : mailimap_store(session_.get(), set.get(), change.get());
    return finish(result, "STORE failed");
}

bool ImapClient::expunge() {
    return begin("EXPUNGE failed") && finish(mailimap_expunge(session_.get()), "EXPUNGE failed");
}

bool ImapClient::noop() {
    return begin("NOOP failed") && finish(mailimap_noop(session_.get()), "NOOP failed");
}

void ImapClient::logout() {
    if (!session_)
        return;
    traffic_->startCommand();
    // LOGOUT closes the stream whatever the answer.
    mailimap_logout(session_.get());
    drop();
}

bool ImapClient::isConnected() const {
    return session_ != nullptr;
}

void ImapClient::cancel() {
    traffic_->cancel.raise();
}

const std::string& ImapClient::lastError() const {
    return traffic_->lastError;
}

const std::string& ImapClient::lastResponse() const {
    return traffic_->response;
}

bool ImapClient::begin(const char* failure, std::initializer_list<std::string_view> texts) {
    traffic_->startCommand();
    if (!session_)
        return fail({failure, "Not connected to the IMAP server"});
    if (std::all_of(texts.begin(), texts.end(), fitsCommandLine))
        return true;
    return fail({failure, "The text contains a line break or a NUL byte"});
}

bool ImapClient::finish(int result, const char* failure) {
    if (etpanSucceeded(result))
        return true;
    std::vector<std::string> errors{failure};
    const std::string reason = etpanBreaksSession(result) && !traffic_->control.failure.empty()
                                   ? traffic_->control.failure
                                   : explainEtpanResult(result);
    if (!reason.empty())
        errors.push_back(reason);
    if (etpanBreaksSession(result))
        drop();
    return fail(std::move(errors));
}

std::optional<std::string> ImapClient::wireName(std::string_view folder, const char* failure) {
    try {
        return encodeModifiedUtf7(folder);
    } catch (const runtime::pruntime_error& error) {
        (void)fail({failure, error.what()});
        return std::nullopt;
    }
}

bool ImapClient::fail(std::vector<std::string> errors) {
    traffic_->lastError = imapErrorReport(errors, traffic_->response);
    return false;
}

void ImapClient::drop() {
    session_.reset();
    state_ = {};
}

} // namespace mailbox
