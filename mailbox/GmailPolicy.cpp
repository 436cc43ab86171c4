#include "mailbox/GmailPolicy.h"

#include "mailbox/ImapClient.h"
#include "mailbox/ImapQuoting.h"
#include "mailbox/LoginErrorPhrases.h"
#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <array>

namespace mailbox {
namespace {

constexpr std::string_view invalidCredentials =
    "Invalid user name or password.\nPlease enter valid credentials for selected mail server.";

// The first row is not a message: those refusals are temporary and go back to the worker as a failure.
const std::array<login_error_row, 3> phrases = {{
    {{"Too many simultaneous connections", "Timeout waiting"}, {}},
    {{"Invalid credentials", "Web login required"}, invalidCredentials},
    {{"not enabled for IMAP use"},
     "Your account is not enabled for IMAP use.\nPlease visit your Gmail settings page and enable your "
     "account for IMAP access."},
}};

// The untagged XLIST line of the folder flagged as trash, up to the quote that opens its name.
constexpr std::string_view trashMarker = "* XLIST (\\HasNoChildren \\Trash) \"/\" \"";

std::string trashFromXlist(std::string_view response) {
    const size_t marker = response.find(trashMarker);
    if (marker == response.npos)
        return GmailPolicy::defaultTrashFolder;
    const size_t name = marker + trashMarker.size();
    const size_t quote = response.find('"', name);
    if (quote == response.npos)
        return GmailPolicy::defaultTrashFolder;
    return std::string(response.substr(name, quote - name));
}

} // namespace

GmailPolicy::GmailPolicy(ImapClient& client) : ImapPolicy(client) {
    setTrashFolder(defaultTrashFolder);
}

std::string GmailPolicy::translateLoginError(const std::string& error) {
    const login_error_row* row = findLoginErrorRow(error, phrases);
    if (row == &phrases.front())
        throw runtime::pruntime_error(error);
    return row != nullptr ? std::string(row->message) : error;
}

void GmailPolicy::afterLogin(const core::LoginData&) {
    const auto response = client().rawCommand("XLIST \"\" *");
    if (!response) {
        setTrashFolder(defaultTrashFolder);
        runtime::logError("ImapServer::doLogin() XLIST failed: %s", client().lastError().c_str());
        return;
    }
    setTrashFolder(trashFromXlist(*response));
    runtime::logDebug("ImapServer::doLogin() trash mailbox: %s", trashFolder().c_str());
}

void GmailPolicy::deleteChat(uint32_t number, bool) {
    // The trash name comes from the server, so it goes out quoted.
    const auto copied =
        client().rawCommand("UID COPY " + std::to_string(number) + " " + imapQuoted(trashFolder()));
    if (!copied)
        runtime::logError("GmailPolicy::deleteChat() Copy to trash failed: %s", client().lastError().c_str());
}

int32_t GmailPolicy::chatPeriod() const {
    return 7200;
}

} // namespace mailbox
