#include "mailbox/ImapPolicyFactory.h"

#include "mailbox/AolPolicy.h"
#include "mailbox/GmailPolicy.h"
#include "mailbox/YahooPolicy.h"

namespace mailbox {

std::unique_ptr<ImapPolicy> createImapPolicy(core::MailProvider provider, ImapClient& client) {
    switch (provider) {
    case core::MailProvider::Gmail:
    case core::MailProvider::GoogleApps:
        return std::make_unique<GmailPolicy>(client);
    case core::MailProvider::Yahoo:
        return std::make_unique<YahooPolicy>(client);
    case core::MailProvider::Aol:
        return std::make_unique<AolPolicy>(client);
    default:
        return std::make_unique<ImapPolicy>(client);
    }
}

} // namespace mailbox
