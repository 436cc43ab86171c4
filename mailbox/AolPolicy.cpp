#include "mailbox/AolPolicy.h"

#include "mailbox/LoginErrorPhrases.h"

#include <array>

namespace mailbox {
namespace {

const std::array<login_error_row, 2> phrases = {{
    {{"NO LOGIN Failed. Incorrect name and/or password", "NO Invalid login or password"},
     "Invalid user name or password.\nPlease enter valid credentials for selected mail server."},
    {{"NO LOGIN Failed. Your mailbox is temporarily unavailable"},
     "Your mailbox is temporarily unavailable. Please try again later."},
}};

} // namespace

AolPolicy::AolPolicy(ImapClient& client) : ImapPolicy(client) {}

std::string AolPolicy::translateLoginError(const std::string& error) {
    return translateByPhrases(error, phrases);
}

} // namespace mailbox
