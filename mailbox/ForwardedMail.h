#pragma once

#include <string>
#include <vector>

namespace mailbox {

// A stored mail re-addressed for forwarding through GMime: its To recipients replaced by the forwarding
// addresses and its sender by the owner address without a display name; subject, Date, Message-Id, body
// and attachments stay as they were.
class ForwardedMail {
public:
    // Throws pruntime_error when the mail cannot be read or no forwarding address can be found.
    ForwardedMail(const std::string& mimeText, const std::string& addresses, const std::string& ownerAddress);

    // The whole message, lines ended by CR LF.
    [[nodiscard]] const std::string& text() const { return text_; }
    // The bare addresses to send to.
    [[nodiscard]] const std::vector<std::string>& recipients() const { return recipients_; }

private:
    std::string text_;
    std::vector<std::string> recipients_;
};

} // namespace mailbox
