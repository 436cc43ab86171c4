#include "mailbox/YahooPolicy.h"

#include "mailbox/ImapClient.h"
#include "mailbox/LoginErrorPhrases.h"
#include "mailbox/MessageIdField.h"
#include "runtime/pruntime_error.h"

#include <algorithm>
#include <array>

namespace mailbox {
namespace {

const std::array<login_error_row, 2> phrases = {{
    {{"NO [UNAVAILABLE] LOGIN failure"},
     "Invalid user name.\nPlease enter valid credentials for selected mail server."},
    {{"NO [AUTHENTICATIONFAILED] LOGIN failed"},
     "Invalid password.\nPlease enter valid credentials for selected mail server."},
}};

} // namespace

YahooPolicy::YahooPolicy(ImapClient& client) : ImapPolicy(client) {}

std::string YahooPolicy::translateLoginError(const std::string& error) {
    return translateByPhrases(error, phrases);
}

void YahooPolicy::beforeLogin(const core::LoginData&) {
    if (!client().rawCommand("ID (\"GUID\" \"1\")"))
        throw runtime::pruntime_error(client().lastError());
}

bool YahooPolicy::isDuplicate(const std::string& messageId, ImapMailStore&) {
    const uint32_t count = client().messageCount();
    const uint32_t first = count > duplicateWindow - 1 ? count - (duplicateWindow - 1) : 1;
    const auto mails = client().fetchHeaders(first, duplicateWindow);
    if (!mails)
        throw runtime::pruntime_error(client().lastError());
    return std::ranges::any_of(
        *mails, [&messageId](const message_headers& mail) { return messageIdOf(mail.text) == messageId; });
}

} // namespace mailbox
