#pragma once

#include "runtime/time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mailbox {

class ImapClient;
class MessageIdIndex;

// The IMAP steps that storing a chat or a recording share. Failures that leave the connection in doubt
// throw pruntime_error with the client's error report.
class ImapMailStore {
public:
    ImapMailStore(ImapClient& client, MessageIdIndex& messageIds)
        : client_(client), messageIds_(messageIds) {}

    void select(const std::string& folder);
    // Whether the selected folder holds a mail with this Message-Id.
    [[nodiscard]] bool contains(const std::string& messageId);
    // The UIDs of the selected folder's mails with this Message-Id, as the server finds them now.
    [[nodiscard]] std::vector<uint32_t> uidsOf(const std::string& messageId);
    // The UID the server gave the mail, 0 when it gave none; nothing when it refused the mail while
    // staying connected (logged as a failure of the operation).
    [[nodiscard]] std::optional<uint32_t> append(const std::string& folder, const std::string& messageId,
                                                 const std::string& mimeText,
                                                 const runtime::time& internalDate, const char* operation);
    // Marks every copy found by Message-Id and the appended one by its UID; failures change nothing.
    void flag(const std::string& messageId, uint32_t uid);

private:
    ImapClient& client_;
    MessageIdIndex& messageIds_;
};

} // namespace mailbox
