#include "mailbox/YahooPolicy.h"

#include "mailbox/ImapClient.h"
#include "mailbox/LoginErrorPhrases.h"
#include "runtime/pruntime_error.h"

#include <algorithm>
#include <array>
#include <optional>
#include <strings.h>

namespace mailbox {
namespace {

const std::array<login_error_row, 2> phrases = {{
    {{"NO [UNAVAILABLE] LOGIN failure"},
     "Invalid user name.\nPlease enter valid credentials for selected mail server."},
    {{"NO [AUTHENTICATIONFAILED] LOGIN failed"},
     "Invalid password.\nPlease enter valid credentials for selected mail server."},
}};

constexpr std::string_view messageIdField = "Message-Id:";

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == text.npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The Message-Id field of a header section (field names are case-insensitive), unfolded; nothing when
// the section has none.
std::optional<std::string> messageIdOf(std::string_view headers) {
    size_t line = 0;
    while (line < headers.size()) {
        const size_t end = std::min(headers.find("\r\n", line), headers.size());
        const std::string_view text = headers.substr(line, end - line);
        line = end + 2;
        if (text.size() < messageIdField.size() ||
            strncasecmp(text.data(), messageIdField.data(), messageIdField.size()) != 0)
            continue;
        std::string value(trimmed(text.substr(messageIdField.size())));
        while (line < headers.size() && (headers[line] == ' ' || headers[line] == '\t')) {
            const size_t next = std::min(headers.find("\r\n", line), headers.size());
            value += std::string(trimmed(headers.substr(line, next - line)));
            line = next + 2;
        }
        return value;
    }
    return std::nullopt;
}

} // namespace

YahooPolicy::YahooPolicy(ImapClient& client) : ImapPolicy(client) {}

std::string YahooPolicy::translateLoginError(const std::string& error) {
    return translateByPhrases(error, phrases);
}

void YahooPolicy::beforeLogin(const core::LoginData&) {
    if (!client().rawCommand("ID (\"GUID\" \"1\")"))
        throw runtime::pruntime_error(client().lastError());
}

bool YahooPolicy::isDuplicate(const std::string& messageId) {
    const uint32_t count = client().messageCount();
    const uint32_t first = count > duplicateWindow - 1 ? count - (duplicateWindow - 1) : 1;
    const auto mails = client().fetchHeaders(first, duplicateWindow);
    if (!mails)
        throw runtime::pruntime_error(client().lastError());
    return std::ranges::any_of(
        *mails, [&messageId](const message_headers& mail) { return messageIdOf(mail.text) == messageId; });
}

} // namespace mailbox
