#include "sim/Notifications.h"

#include "sim/TextWords.h"

namespace sim {

std::string chatMessageStatusNotification(int32_t messageId, MessageStatus status) {
    return "CHATMESSAGE " + std::to_string(messageId) + " STATUS " + std::string(wordOf(status));
}

std::string chatWindowNotification(std::string_view chatName, bool opened) {
    return "CHAT " + std::string(chatName) + (opened ? " OPENED" : " CLOSED");
}

std::string callStatusNotification(int32_t callId, CallStatus status) {
    return "CALL " + std::to_string(callId) + " STATUS " + std::string(wordOf(status));
}

std::string menuClickNotification(const MenuClick& click) {
    std::string line = "MENU_ITEM " + click.itemId + " CLICKED";
    if (!click.users.empty())
        line += " " + joinWords(click.users, ", ");
    line += " CONTEXT " + std::string(wordOf(click.context));
    if (!click.contextId.empty())
        line += " CONTEXT_ID " + click.contextId;
    return line;
}

std::string connectionStatusNotification(std::string_view status) {
    return "CONNSTATUS " + std::string(status);
}

std::string asUnmatchedReply(std::string_view requestId, std::string_view line) {
    if (requestId.empty())
        return std::string(line);
    return std::string(requestId) + " " + std::string(line);
}

} // namespace sim
