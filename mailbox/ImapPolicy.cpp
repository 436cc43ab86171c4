#include "mailbox/ImapPolicy.h"

#include "mailbox/ImapClient.h"
#include "mailbox/ImapMailStore.h"
#include "mailbox/LoginErrorPhrases.h"
#include "runtime/log.h"

#include <array>

namespace mailbox {
namespace {

// The pseudo-domain that turns a messenger handle into a mail address.
constexpr const char* messengerDomain = "skype.invalid";

const std::array<login_error_row, 1> phrases = {{
    {{"Received failed login response from IMAP server"},
     "Invalid user name or password.\nPlease enter valid credentials for selected mail server."},
}};

} // namespace

ImapPolicy::ImapPolicy(ImapClient& client) : client_(client) {}

std::string ImapPolicy::translateLoginError(const std::string& error) {
    return translateByPhrases(error, phrases);
}

void ImapPolicy::beforeLogin(const core::LoginData&) {}

void ImapPolicy::afterLogin(const core::LoginData&) {}

void ImapPolicy::deleteChat(uint32_t number, bool byUid) {
    const std::array<uint32_t, 1> messages = {number};
    const std::array<message_flag, 1> deleted = {message_flag::deleted};
    if (!client_.addFlags(messages, byUid ? message_numbering::uid : message_numbering::sequence, deleted)) {
        runtime::logError("ImapPolicy::deleteChat() Delete failed: %s", client_.lastError().c_str());
        return;
    }
    if (!client_.expunge())
        runtime::logError("ImapPolicy::deleteChat() Delete failed: %s", client_.lastError().c_str());
}

bool ImapPolicy::isDuplicate(const std::string& messageId, ImapMailStore& store) {
    return store.contains(messageId);
}

std::string ImapPolicy::contactAddress(const std::string& handle) const {
    return handle + "@" + messengerDomain;
}

int32_t ImapPolicy::chatPeriod() const {
    return 3600;
}

} // namespace mailbox
