#include "sim/Notifications.h"

#include <gtest/gtest.h>

namespace {

TEST(NotificationsTest, BuildsTheLinesSkypeSendsUnasked) {
    struct Row {
        const char* name;
        std::string line;
        const char* expected;
    };
    const Row rows[] = {
        {"message sending", sim::chatMessageStatusNotification(42, sim::MessageStatus::Sending),
         "CHATMESSAGE 42 STATUS SENDING"},
        {"message sent", sim::chatMessageStatusNotification(42, sim::MessageStatus::Sent),
         "CHATMESSAGE 42 STATUS SENT"},
        {"message received", sim::chatMessageStatusNotification(43, sim::MessageStatus::Received),
         "CHATMESSAGE 43 STATUS RECEIVED"},
        {"message read", sim::chatMessageStatusNotification(43, sim::MessageStatus::Read),
         "CHATMESSAGE 43 STATUS READ"},
        {"chat opened", sim::chatWindowNotification("#me/$bob;1", true), "CHAT #me/$bob;1 OPENED"},
        {"chat closed", sim::chatWindowNotification("#me/$bob;1", false), "CHAT #me/$bob;1 CLOSED"},
        {"call in progress", sim::callStatusNotification(17, sim::CallStatus::InProgress),
         "CALL 17 STATUS INPROGRESS"},
        {"call finished", sim::callStatusNotification(17, sim::CallStatus::Finished),
         "CALL 17 STATUS FINISHED"},
        {"menu click on a chat",
         sim::menuClickNotification({"rec", {"bob"}, sim::MenuContext::Chat, "#me/$bob;1"}),
         "MENU_ITEM rec CLICKED bob CONTEXT CHAT CONTEXT_ID #me/$bob;1"},
        {"menu click from tools", sim::menuClickNotification({"rec", {}, sim::MenuContext::Tools, ""}),
         "MENU_ITEM rec CLICKED CONTEXT TOOLS"},
        {"menu click on contacts",
         sim::menuClickNotification({"rec", {"bob", "carol"}, sim::MenuContext::Contact, ""}),
         "MENU_ITEM rec CLICKED bob, carol CONTEXT CONTACT"},
        {"logged out", sim::connectionStatusNotification("LOGGEDOUT"), "CONNSTATUS LOGGEDOUT"},
        {"as an unmatched reply", sim::asUnmatchedReply("#77", "CHATMESSAGE 5 STATUS READ"),
         "#77 CHATMESSAGE 5 STATUS READ"},
        {"without request id", sim::asUnmatchedReply("", "CONNSTATUS ONLINE"), "CONNSTATUS ONLINE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.line, row.expected);
    }
}

} // namespace
