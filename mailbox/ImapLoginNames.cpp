#include "mailbox/ImapLoginNames.h"

#include "core/MailProviders.h"
#include "runtime/base64.h"
#include "web/OAuth.h"

namespace mailbox {

std::string mailboxAddress(const std::string& user, const std::string& domain) {
    return web::fullAddress(user, domain);
}

std::string xoauth2InitialResponse(const std::string& user, const std::string& accessToken) {
    const std::string address = mailboxAddress(user, core::fixedMailServer(core::MailProvider::Gmail).domain);
    std::string encoded = runtime::base64Encode(web::xoauth2String(address, accessToken));
    // A long token would otherwise be broken into lines, and the command must stay one line.
    std::erase(encoded, '\n');
    return encoded;
}

} // namespace mailbox
