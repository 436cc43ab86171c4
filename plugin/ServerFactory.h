#pragma once

#include "core/IniProperties.h"
#include "core/Server.h"
#include "mailbox/IForwardingEventObserver.h"

#include <memory>

namespace mailbox {
class TokenRefresher;
}

namespace skype {

// The storage the settings ask for: the debugging output file when one is set, nothing in offline mode,
// otherwise the IMAP mailbox with the chat-save period of the settings, which forwards by SMTP and tells the
// observer the outcome. The settings and the observer must outlive it.
[[nodiscard]] std::unique_ptr<core::Server>
createServer(core::IniProperties& settings, mailbox::IForwardingEventObserver& forwardingObserver);

// Renews the account's access token and stores a renewed one in the settings, so that later logins start
// with it. The settings must outlive it.
[[nodiscard]] std::shared_ptr<mailbox::TokenRefresher> storingTokenRefresher(core::IniProperties& settings);

} // namespace skype
