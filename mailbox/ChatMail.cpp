#include "mailbox/ChatMail.h"

#include "mailbox/MailHtml.h"
#include "runtime/base64.h"
#include "runtime/charset.h"

#include <algorithm>

namespace mailbox {

ChatMail::ChatMail(const core::Chat& chat, std::string ownerAddress, ContactAddress contactAddress)
    : participants_(chat.copyParticipants()), messages_(chat.copyMessages()), topic_(chat.topic()),
      notes_(runtime::toUtf8(chat.notes())), durationText_(chat.durationText()),
      firstMessageTime_(chat.firstMessageTime()), ownerAddress_(std::move(ownerAddress)),
      contactAddress_(std::move(contactAddress)),
      messageId_(mailbox::messageId(static_cast<uint32_t>(chat.firstMessageTime().seconds()),
                                    static_cast<uint32_t>(chat.lastMessageTime().seconds()),
                                    static_cast<uint32_t>(chat.firstAuthorKind()))) {}

std::string ChatMail::subject() const {
    std::string subject = participants_.others().size() >= 2 ? "Skype group chat" : "Skype chat";
    if (!topic_.empty())
        subject += ": " + encodedWord(topic_);
    return subject;
}

std::string ChatMail::html() const {
    std::string html = "<html><head><meta http-equiv=\"content-type\" content=\"text/html; "
                       "charset=UTF-8\"></head><body>" +
                       participantsTable(participants_, durationText_, "");
    if (!notes_.empty())
        html += notesBlock(notes_);
    return html + messagesTable(messages_, participants_) + savedByFooter() + "</body></html>";
}

std::string ChatMail::fromText() const {
    if (participants_.others().empty())
        return "<unknown>";
    return mailAddress(participants_.others().front(), contactAddress_);
}

std::string ChatMail::mimeText() const {
    std::string body = runtime::base64Encode(html());
    std::erase(body, '\n');
    return "Date: " + mailDate(firstMessageTime_) + "\r\n" + "To: " + headerValue(ownerAddress_) + "\r\n" +
           "From: " + fromText() + "\r\n" + "Subject: " + subject() + "\r\n" + "Message-Id: " + messageId_ +
           "\r\n" +
           "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           body + "\r\n";
}

} // namespace mailbox
