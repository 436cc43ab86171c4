#pragma once

#include "core/MailServerData.h"
#include "mailbox/ImapPolicy.h"

#include <memory>

namespace mailbox {

// The policy of a provider: Gmail's for Gmail and Google Apps, Yahoo's, AOL's, the generic one otherwise.
[[nodiscard]] std::unique_ptr<ImapPolicy> createImapPolicy(core::MailProvider provider, ImapClient& client);

} // namespace mailbox
