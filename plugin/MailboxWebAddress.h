#pragma once

#include "core/MailServerData.h"
#include "core/Properties.h"

#include <string>

namespace skype {

// The web-mail pages that the program's Skype menu items open: the provider's web mail, with a search
// for the stored chats and calls where the provider understands one (Gmail). Empty for providers without
// web mail.
class MailboxWebAddress {
public:
    MailboxWebAddress(core::MailProvider provider, const std::string& userName);

    // For the mailbox the settings name.
    [[nodiscard]] static MailboxWebAddress of(core::Properties& settings);

    [[nodiscard]] const std::string& base() const { return base_; }
    [[nodiscard]] std::string allConversations() const;
    [[nodiscard]] std::string chats() const;
    [[nodiscard]] std::string calls() const;
    [[nodiscard]] std::string conversationsWith(const std::string& handle) const;

private:
    [[nodiscard]] std::string withFragment(const std::string& fragment) const;

    core::MailProvider provider_;
    std::string base_;
};

} // namespace skype
