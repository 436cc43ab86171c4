#include "mailbox/ImapMailStore.h"

#include "mailbox/ImapClient.h"
#include "mailbox/MessageIdIndex.h"
#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <array>

namespace mailbox {
namespace {

constexpr std::array<message_flag, 1> flagged = {message_flag::flagged};
constexpr const char* messageIdField = "MESSAGE-ID";

} // namespace

void ImapMailStore::select(const std::string& folder) {
    messageIds_.select(folder);
}

bool ImapMailStore::contains(const std::string& messageId) {
    return messageIds_.contains(messageId);
}

std::vector<uint32_t> ImapMailStore::uidsOf(const std::string& messageId) {
    auto found = client_.searchHeader(messageIdField, messageId, message_numbering::uid);
    if (!found)
        throw runtime::pruntime_error(client_.lastError());
    return std::move(*found);
}

std::optional<uint32_t> ImapMailStore::append(const std::string& folder, const std::string& messageId,
                                              const std::string& mimeText, const runtime::time& internalDate,
                                              const char* operation) {
    if (const auto uid = client_.append(folder, mimeText, {}, internalDate)) {
        messageIds_.appended(messageId, *uid);
        return *uid;
    }
    if (!client_.isConnected())
        throw runtime::pruntime_error(client_.lastError());
    runtime::logWarning("%s failed: %s", operation, client_.lastError().c_str());
    return std::nullopt;
}

void ImapMailStore::flag(const std::string& messageId, uint32_t uid) {
    (void)client_.noop();
    if (const auto found = client_.searchHeader(messageIdField, messageId); found && !found->empty())
        (void)client_.addFlags(*found, message_numbering::sequence, flagged);
    if (uid != 0) {
        const std::array<uint32_t, 1> appended = {uid};
        (void)client_.addFlags(appended, message_numbering::uid, flagged);
    }
}

} // namespace mailbox
