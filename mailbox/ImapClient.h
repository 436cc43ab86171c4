#pragma once

#include "mailbox/ImapEndpoint.h"
#include "runtime/time.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct mailimap;
struct mailimap_fetch_type;
struct mailimap_set;

namespace mailbox {

struct imap_traffic;

enum class progress_verdict { proceed, abort };

// Asked at every heartbeat of an operation that waits or moves data; percentDone is how much of the
// message that an APPEND uploads has gone out (0 for other operations). Returning abort ends the operation.
using progress_callback = std::function<progress_verdict(int percentDone)>;

enum class message_flag { seen, answered, flagged, deleted, draft };

enum class message_numbering { sequence, uid };

struct message_headers {
    uint32_t sequenceNumber = 0;
    uint32_t uid = 0; // when the fetch asked for it
    std::string text; // the header section, or the fields asked for, as the server sent them
};

// What the server said of the selected folder's UIDs when it was selected; 0 where it said nothing.
struct selected_folder {
    uint32_t uidValidity = 0;
    uint32_t uidNext = 0;
    bool uidsSticky = true; // false when the server warned that the folder keeps no UIDs (UIDNOTSTICKY)
};

// One IMAP session over libetpan. A connection that does not start with TLS switches to it with STARTTLS
// whenever the server offers it; only a server that does not offer it is spoken to in the clear. Folder
// names are UTF-8 here and modified UTF-7 on the wire. Every operation returns whether it worked; a failure
// leaves a report in lastError(), which the next operation clears. After a lost connection, a response that
// could not be parsed, a time-out or a cancel the session is out of step: it is dropped, isConnected() turns
// false and the caller connects again. A client that was moved from may only be destroyed or assigned to.
class ImapClient {
public:
    static constexpr auto heartbeatInterval = std::chrono::milliseconds(200);

    ImapClient();
    ~ImapClient();
    ImapClient(ImapClient&& other) noexcept;
    ImapClient& operator=(ImapClient&& other) noexcept;

    // Runs on the thread of the operation, from inside libetpan, so it must not throw.
    void setProgressCallback(progress_callback callback);
    // Covers the TCP connection, the TLS handshake and the server's greeting.
    void setConnectTimeout(std::chrono::milliseconds timeout);
    // The longest the server may stay silent while an answer is due, or refuse to take data.
    void setResponseTimeout(std::chrono::milliseconds timeout);

    [[nodiscard]] bool connect(const imap_endpoint& endpoint);
    // Whether the session runs through TLS, from the first byte or after STARTTLS.
    [[nodiscard]] bool isEncrypted() const;
    [[nodiscard]] bool login(std::string_view user, std::string_view password);
    // AUTHENTICATE XOAUTH2 with the base64 initial response, sent as a raw command.
    [[nodiscard]] bool authenticateXoauth2(std::string_view initialResponse);
    // Sends one command line under a fresh tag; the full response text on success. Data inside the
    // command must be quoted with imapQuoted().
    [[nodiscard]] std::optional<std::string> rawCommand(std::string_view command);
    [[nodiscard]] bool create(std::string_view folder);
    // A folder whose name the server did not write in valid modified UTF-7 is left out, with a warning in
    // the log.
    [[nodiscard]] std::optional<std::vector<std::string>> list(std::string_view reference,
                                                               std::string_view pattern);
    [[nodiscard]] bool select(std::string_view folder);
    // The number of messages in the selected folder, as the server last reported it.
    [[nodiscard]] uint32_t messageCount() const;
    [[nodiscard]] selected_folder selectedFolder() const;
    // The folder the last successful SELECT chose; empty when none is selected.
    [[nodiscard]] const std::string& selectedFolderName() const;
    // Whether the server reports the UIDs of appended mails (UIDPLUS); asks for its capabilities when they
    // are not known yet.
    [[nodiscard]] std::optional<bool> supportsUidPlus();
    // Sequence numbers (or UIDs) of the messages whose header field contains the value.
    [[nodiscard]] std::optional<std::vector<uint32_t>>
    searchHeader(std::string_view field, std::string_view value,
                 message_numbering numbering = message_numbering::sequence);
    // Headers of up to count messages from the first, without marking them seen.
    [[nodiscard]] std::optional<std::vector<message_headers>> fetchHeaders(uint32_t first, uint32_t count);
    // One header field, with the UID, of every message whose UID is firstUid or above, without marking them
    // seen. As IMAP defines "firstUid:*", the folder's last message is among them even when its UID is lower.
    [[nodiscard]] std::optional<std::vector<message_headers>> fetchFieldFromUid(uint32_t firstUid,
                                                                                std::string_view field);
    // Whether the selected folder still holds the message with this UID.
    [[nodiscard]] std::optional<bool> holdsUid(uint32_t uid);
    // The UID of the stored message when the server reports it (UIDPLUS), otherwise 0.
    [[nodiscard]] std::optional<uint32_t> append(std::string_view folder, std::string_view message,
                                                 std::span<const message_flag> flags,
                                                 runtime::time internalDate);
    [[nodiscard]] bool addFlags(std::span<const uint32_t> messages, message_numbering numbering,
                                std::span<const message_flag> flags);
    [[nodiscard]] bool expunge();
    [[nodiscard]] bool noop();
    // Says goodbye when connected, then drops the session in any case.
    void logout();
    [[nodiscard]] bool isConnected() const;
    // Safe from any thread: ends the operation in progress, or the next one, and drops the session.
    void cancel();

    [[nodiscard]] const std::string& lastError() const;
    // Everything the server sent in answer to the last command.
    [[nodiscard]] const std::string& lastResponse() const;

private:
    struct session_deleter {
        void operator()(mailimap* session) const;
    };

    // Starts a command: false, with the failure reported, when not connected or a text cannot be sent.
    [[nodiscard]] bool begin(const char* failure, std::initializer_list<std::string_view> texts = {});
    [[nodiscard]] bool finish(int result, const char* failure);
    [[nodiscard]] bool fail(std::vector<std::string> errors);
    [[nodiscard]] std::optional<std::vector<message_headers>> fetchByUid(mailimap_set* uids,
                                                                         mailimap_fetch_type* what);
    // The folder name in modified UTF-7; nothing, with the failure reported, when it is not UTF-8.
    [[nodiscard]] std::optional<std::string> wireName(std::string_view folder, const char* failure);
    void drop();

    // Reached by libetpan's callbacks and the stream, so it stays in place when the client moves.
    std::unique_ptr<imap_traffic> traffic_;
    std::unique_ptr<mailimap, session_deleter> session_;
    // What the session learnt along the way; gone with it.
    struct session_state {
        bool encrypted = false;
        bool uidsSticky = true;
        std::string selectedFolder;
    };
    session_state state_;
};

} // namespace mailbox
