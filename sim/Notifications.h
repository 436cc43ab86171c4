#pragma once

#include "sim/SkypeEnums.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The notification lines a Skype client sends unasked.

struct MenuClick {
    std::string itemId;
    std::vector<std::string> users; // the contacts the menu was opened on; may be empty
    MenuContext context = MenuContext::Chat;
    std::string contextId; // the chat name for a chat menu; may be empty
};

[[nodiscard]] std::string chatMessageStatusNotification(int32_t messageId, MessageStatus status);
// "CHAT <name> OPENED" or "CHAT <name> CLOSED".
[[nodiscard]] std::string chatWindowNotification(std::string_view chatName, bool opened);
[[nodiscard]] std::string callStatusNotification(int32_t callId, CallStatus status);
[[nodiscard]] std::string menuClickNotification(const MenuClick& click);
[[nodiscard]] std::string connectionStatusNotification(std::string_view status);

// The line as it arrives when Skype sends it behind a request id nobody waits for.
[[nodiscard]] std::string asUnmatchedReply(std::string_view requestId, std::string_view line);

} // namespace sim
