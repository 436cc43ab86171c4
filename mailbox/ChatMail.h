#pragma once

#include "core/Chat.h"
#include "mailbox/MailHeaderText.h"

#include <string>

namespace mailbox {

// A chat as the one HTML mail that stores it: raw MIME text, lines ended by CR LF, the body in Base64 on a
// single line. The mail is composed from a snapshot of the chat taken at construction.
class ChatMail {
public:
    ChatMail(const core::Chat& chat, std::string ownerAddress, ContactAddress contactAddress);

    // Built from the first and last message times and the first author's network, so that the same chat
    // saved again carries the same identifier.
    [[nodiscard]] const std::string& messageId() const { return messageId_; }
    [[nodiscard]] std::string subject() const;
    [[nodiscard]] std::string html() const;
    [[nodiscard]] std::string mimeText() const;

private:
    [[nodiscard]] std::string fromText() const;

    core::Participants participants_;
    core::MessageList messages_;
    std::string topic_;
    std::string notes_; // UTF-8
    std::string durationText_;
    runtime::time firstMessageTime_;
    std::string ownerAddress_;
    ContactAddress contactAddress_;
    std::string messageId_;
};

} // namespace mailbox
