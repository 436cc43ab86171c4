#include "sim/CommandProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using sim::CommandProcessor;

constexpr int64_t now = 1700000500;

// A client with a user, two contacts, two groups, two chats, three messages and a conference call.
sim::SkypeState populatedState() {
    sim::SkypeState state;
    state.addUser({"me", "Me Myself"});
    state.setCurrentUser("me");
    state.addUser({"bob", "Bob Builder"});
    state.addUser({"carol", "Carol Singer"});
    state.addGroup({"48", sim::GroupType::CustomGroup, "Work mates", {"bob", "carol"}});
    state.addGroup({"49", sim::GroupType::AllFriends, "All friends", {"bob", "carol"}});
    state.addChat({"#me/$bob;1", 1700000000, "Weekend plans", true, {"me", "bob"}, {"bob", "me"}, {}});
    state.addChat({"#me/$carol;2", 0, "", false, {"carol", "me", "bob"}, {}, {}});
    state.addMessage({101, "#me/$bob;1", "bob", "Bob Builder", "Hello there, me", 1700000100,
                      sim::MessageStatus::Received, sim::MessageType::Said});
    state.addMessage({102, "#me/$bob;1", "me", "Me Myself", "Hi", 1700000200, sim::MessageStatus::Read,
                      sim::MessageType::Said});
    state.addMessage({103, "#me/$bob;1", "bob", "Bob Builder", "", 1700000300, sim::MessageStatus::Received,
                      sim::MessageType::SetTopic});
    sim::Call call;
    call.id = 17;
    call.partnerHandle = "bob";
    call.partnerDisplayName = "Bob Builder";
    call.status = sim::CallStatus::InProgress;
    call.participants.push_back(
        {"carol", sim::CallType::OutgoingP2p, sim::CallStatus::Ringing, "Carol Singer"});
    state.addCall(call);
    return state;
}

class CommandProcessorTest : public testing::Test {
protected:
    std::vector<std::string> process(std::string_view line) { return processor.process(line); }
    std::string reply(std::string_view line) { return process(line).front(); }

    sim::SkypeState state = populatedState();
    CommandProcessor processor{state, nullptr, [] { return now; }};
};

struct Row {
    const char* name;
    const char* command;
    const char* reply;
};

TEST_F(CommandProcessorTest, AnswersPropertyReadsAndSearchesFromTheState) {
    const Row rows[] = {
        {"version", "#1 GET SKYPEVERSION", "#1 SKYPEVERSION 4.2.0.169"},
        {"current user without id", "GET CURRENTUSERHANDLE", "CURRENTUSERHANDLE me"},
        {"keywords in any case", "#2 get user bob fullname", "#2 USER bob FULLNAME Bob Builder"},
        {"chat timestamp", "#3 GET CHAT #me/$bob;1 TIMESTAMP", "#3 CHAT #me/$bob;1 TIMESTAMP 1700000000"},
        {"chat topic", "#4 GET CHAT #me/$bob;1 TOPIC", "#4 CHAT #me/$bob;1 TOPIC Weekend plans"},
        {"empty topic keeps the space", "#5 GET CHAT #me/$carol;2 TOPIC", "#5 CHAT #me/$carol;2 TOPIC "},
        {"bookmarked", "#6 GET CHAT #me/$bob;1 BOOKMARKED", "#6 CHAT #me/$bob;1 BOOKMARKED TRUE"},
        {"not bookmarked", "#7 GET CHAT #me/$carol;2 BOOKMARKED", "#7 CHAT #me/$carol;2 BOOKMARKED FALSE"},
        {"members by commas", "#8 GET CHAT #me/$carol;2 MEMBERS",
         "#8 CHAT #me/$carol;2 MEMBERS carol, me, bob"},
        {"posters", "#9 GET CHAT #me/$bob;1 POSTERS", "#9 CHAT #me/$bob;1 POSTERS bob, me"},
        {"messages by commas", "#10 GET CHAT #me/$bob;1 CHATMESSAGES",
         "#10 CHAT #me/$bob;1 CHATMESSAGES 101, 102, 103"},
        {"no messages", "#11 GET CHAT #me/$carol;2 CHATMESSAGES", "#11 CHAT #me/$carol;2 CHATMESSAGES "},
        {"message status", "#12 GET CHATMESSAGE 101 STATUS", "#12 CHATMESSAGE 101 STATUS RECEIVED"},
        {"message type", "#13 GET CHATMESSAGE 103 TYPE", "#13 CHATMESSAGE 103 TYPE SETTOPIC"},
        {"message timestamp", "#14 GET CHATMESSAGE 101 TIMESTAMP",
         "#14 CHATMESSAGE 101 TIMESTAMP 1700000100"},
        {"message chat", "#15 GET CHATMESSAGE 101 CHATNAME", "#15 CHATMESSAGE 101 CHATNAME #me/$bob;1"},
        {"message sender", "#16 GET CHATMESSAGE 101 FROM_HANDLE", "#16 CHATMESSAGE 101 FROM_HANDLE bob"},
        {"message sender name", "#17 GET CHATMESSAGE 101 FROM_DISPNAME",
         "#17 CHATMESSAGE 101 FROM_DISPNAME Bob Builder"},
        {"message body", "#18 GET CHATMESSAGE 101 BODY", "#18 CHATMESSAGE 101 BODY Hello there, me"},
        {"call partner", "#19 GET CALL 17 PARTNER_HANDLE", "#19 CALL 17 PARTNER_HANDLE bob"},
        {"call partner name", "#20 GET CALL 17 PARTNER_DISPNAME", "#20 CALL 17 PARTNER_DISPNAME Bob Builder"},
        {"call status", "#21 GET CALL 17 STATUS", "#21 CALL 17 STATUS INPROGRESS"},
        {"call type", "#22 GET CALL 17 TYPE", "#22 CALL 17 TYPE INCOMING_P2P"},
        {"input from the sound card", "#99 GET CALL 17 INPUT", "#99 CALL 17 INPUT SOUNDCARD=default"},
        {"capture not redirected", "#23 GET CALL 17 CAPTURE_MIC", "#23 CALL 17 CAPTURE_MIC "},
        {"output to the sound card", "#24 GET CALL 17 OUTPUT", "#24 CALL 17 OUTPUT SOUNDCARD=default"},
        {"participant count", "#25 GET CALL 17 CONF_PARTICIPANTS_COUNT",
         "#25 CALL 17 CONF_PARTICIPANTS_COUNT 1"},
        {"participant", "#26 GET CALL 17 CONF_PARTICIPANT 0",
         "#26 CALL 17 CONF_PARTICIPANT 0 carol OUTGOING_P2P RINGING Carol Singer"},
        {"group type", "#27 GET GROUP 48 TYPE", "#27 GROUP 48 TYPE CUSTOM_GROUP"},
        {"group name", "#28 GET GROUP 48 DISPLAYNAME", "#28 GROUP 48 DISPLAYNAME Work mates"},
        {"group users", "#29 GET GROUP 49 USERS", "#29 GROUP 49 USERS bob, carol"},
        {"all chats", "#30 SEARCH CHATS", "#30 CHATS #me/$bob;1, #me/$carol;2"},
        {"all groups", "#31 SEARCH GROUPS ALL", "#31 GROUPS 48, 49"},
        {"custom groups", "#32 SEARCH GROUPS CUSTOM", "#32 GROUPS 48"},
        {"protocol 7", "PROTOCOL 7", "PROTOCOL 7"},
        {"older protocol", "#33 PROTOCOL 5", "#33 PROTOCOL 5"},
        {"newer protocol answered with ours", "#34 PROTOCOL 8", "#34 PROTOCOL 7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(process(row.command), std::vector<std::string>{row.reply});
    }
}

TEST_F(CommandProcessorTest, AnswersUnknownObjectsAndPropertiesWithSkypeErrors) {
    const Row rows[] = {
        {"unknown command", "#1 DANCE", "#1 ERROR 2 Unknown command"},
        {"id alone", "#2", "#2 ERROR 1 General syntax error"},
        {"empty line", "", "ERROR 1 General syntax error"},
        {"get of an unknown object", "#3 GET WEATHER", "#3 ERROR 7 GET: invalid WHAT"},
        {"search of an unknown object", "#4 SEARCH FLIGHTS", "#4 ERROR 3 SEARCH: unknown WHAT"},
        {"unknown group kind", "#5 SEARCH GROUPS SECRET", "#5 ERROR 3 SEARCH: unknown WHAT"},
        {"missing user handle", "#6 GET USER", "#6 ERROR 8 Invalid user handle"},
        {"unknown user", "#7 GET USER zed FULLNAME", "#7 ERROR 9 Unknown user"},
        {"unknown user property", "#8 GET USER bob SHOESIZE", "#8 ERROR 10 Invalid PROP"},
        {"unknown chat", "#9 GET CHAT #me/$zed;9 TOPIC", "#9 ERROR 105 Invalid chat name"},
        {"missing chat", "#10 GET CHAT", "#10 ERROR 105 Invalid chat name"},
        {"unknown chat property", "#11 GET CHAT #me/$bob;1 COLOUR", "#11 ERROR 106 Invalid PROP"},
        {"missing chat property", "#12 GET CHAT #me/$bob;1", "#12 ERROR 106 Invalid PROP"},
        {"message id not a number", "#13 GET CHATMESSAGE x1 BODY", "#13 ERROR 14 Invalid message id"},
        {"unknown message", "#14 GET CHATMESSAGE 999 BODY", "#14 ERROR 15 Unknown message"},
        {"unknown message property", "#15 GET CHATMESSAGE 101 MOOD", "#15 ERROR 16 Invalid PROP"},
        {"call id not a number", "#16 GET CALL one STATUS", "#16 ERROR 11 Invalid call id"},
        {"unknown call", "#17 GET CALL 99 STATUS", "#17 ERROR 12 Unknown call"},
        {"unknown call property", "#18 GET CALL 17 VOLUME", "#18 ERROR 13 Invalid PROP"},
        {"participant out of range", "#19 GET CALL 17 CONF_PARTICIPANT 1", "#19 ERROR 13 Invalid PROP"},
        {"participant index not a number", "#20 GET CALL 17 CONF_PARTICIPANT x", "#20 ERROR 13 Invalid PROP"},
        {"unknown group", "#21 GET GROUP 77 TYPE", "#21 ERROR 600 Invalid group id"},
        {"unknown group property", "#22 GET GROUP 48 SIZE", "#22 ERROR 601 Invalid PROP"},
        {"protocol without a number", "#23 PROTOCOL seven", "#23 ERROR 1 General syntax error"},
        {"alter of an unknown object", "#24 ALTER CHAT x SETTOPIC y", "#24 ERROR 70 ALTER: invalid WHAT"},
        {"alter of an unknown call", "#25 ALTER CALL 99 SET_CAPTURE_MIC PORT=\"1\"",
         "#25 ERROR 12 Unknown call"},
        {"alter with an unknown action", "#26 ALTER CALL 17 HANGUP", "#26 ERROR 71 ALTER: invalid action"},
        {"alter with a bad device", "#27 ALTER CALL 17 SET_OUTPUT PORT=\"x\"",
         "#27 ERROR 72 ALTER: invalid device"},
        {"create of an unknown object", "#28 CREATE APPLICATION x", "#28 ERROR 9900 CREATE: invalid WHAT"},
        {"bad menu item", "#29 CREATE MENU_ITEM m1 CONTEXT CHAT",
         "#29 ERROR 9902 Invalid menu item definition"},
        {"message to an unknown chat", "#30 CHATMESSAGE #me/$zed;9 hi", "#30 ERROR 105 Invalid chat name"},
        {"empty message", "#31 CHATMESSAGE #me/$bob;1", "#31 ERROR 43 Cannot send empty message"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(process(row.command), std::vector<std::string>{row.reply});
    }
}

TEST_F(CommandProcessorTest, ChatCreateReusesTheDialogWithThatContactAndMakesNewChatsFindable) {
    EXPECT_EQ(reply("#1 CHAT CREATE bob"), "#1 CHAT #me/$bob;1 STATUS DIALOG");

    const std::string created = reply("#2 CHAT CREATE dave");
    ASSERT_TRUE(created.starts_with("#2 CHAT #me/$dave;")) << created;
    ASSERT_TRUE(created.ends_with(" STATUS DIALOG")) << created;
    const std::string name = created.substr(8, created.size() - 8 - std::string(" STATUS DIALOG").size());
    EXPECT_EQ(reply("#3 GET CHAT " + name + " MEMBERS"), "#3 CHAT " + name + " MEMBERS me, dave");
    EXPECT_EQ(reply("#4 GET CHAT " + name + " TIMESTAMP"), "#4 CHAT " + name + " TIMESTAMP 1700000500");
    EXPECT_EQ(reply("#5 SEARCH CHATS"), "#5 CHATS #me/$bob;1, #me/$carol;2, " + name);
    EXPECT_EQ(reply("#6 CHAT CREATE dave"), "#6 CHAT " + name + " STATUS DIALOG");
    EXPECT_NE(reply("#7 CHAT CREATE dave, erin"), "#7 CHAT " + name + " STATUS DIALOG");
}

TEST_F(CommandProcessorTest, SentMessageIsRepliedAsSendingThenReportedSentAndReadable) {
    EXPECT_EQ(process("#1 CHATMESSAGE #me/$carol;2 Dinner at eight?"),
              (std::vector<std::string>{"#1 CHATMESSAGE 104 STATUS SENDING", "CHATMESSAGE 104 STATUS SENT"}));
    EXPECT_EQ(reply("#2 GET CHATMESSAGE 104 BODY"), "#2 CHATMESSAGE 104 BODY Dinner at eight?");
    EXPECT_EQ(reply("#3 GET CHATMESSAGE 104 FROM_HANDLE"), "#3 CHATMESSAGE 104 FROM_HANDLE me");
    EXPECT_EQ(reply("#4 GET CHATMESSAGE 104 FROM_DISPNAME"), "#4 CHATMESSAGE 104 FROM_DISPNAME Me Myself");
    EXPECT_EQ(reply("#5 GET CHATMESSAGE 104 STATUS"), "#5 CHATMESSAGE 104 STATUS SENT");
    EXPECT_EQ(reply("#6 GET CHATMESSAGE 104 TYPE"), "#6 CHATMESSAGE 104 TYPE SAID");
    EXPECT_EQ(reply("#7 GET CHATMESSAGE 104 TIMESTAMP"), "#7 CHATMESSAGE 104 TIMESTAMP 1700000500");
    EXPECT_EQ(reply("#8 GET CHAT #me/$carol;2 CHATMESSAGES"), "#8 CHAT #me/$carol;2 CHATMESSAGES 104");
    EXPECT_EQ(reply("#9 GET CHAT #me/$carol;2 POSTERS"), "#9 CHAT #me/$carol;2 POSTERS me");
}

TEST_F(CommandProcessorTest, EmoteIsStoredWithoutItsCommand) {
    EXPECT_EQ(reply("#1 CHATMESSAGE #me/$bob;1 /me I'm recording this call"),
              "#1 CHATMESSAGE 104 STATUS SENDING");
    EXPECT_EQ(reply("#2 GET CHATMESSAGE 104 BODY"), "#2 CHATMESSAGE 104 BODY I'm recording this call");
    EXPECT_EQ(reply("#3 GET CHATMESSAGE 104 TYPE"), "#3 CHATMESSAGE 104 TYPE EMOTED");
}

TEST_F(CommandProcessorTest, MenuItemIsCreatedOnceAndKeepsItsDefinition) {
    const std::string command =
        "CREATE MENU_ITEM varnolt_record CONTEXT TOOLS CAPTION \"Record this call\" HINT \"\" "
        "ICON \"/opt/varnolt/rec.png\" ENABLED true CONTACT_TYPE_FILTER SKYPE "
        "ENABLE_MULTIPLE_CONTACTS true";
    EXPECT_EQ(reply("#1 " + command), "#1 MENU_ITEM varnolt_record CREATED");
    const std::string duplicate = reply("#2 " + command);
    EXPECT_NE(duplicate.find("Menu item already exists"), std::string::npos) << duplicate;
    EXPECT_TRUE(duplicate.starts_with("#2 ERROR ")) << duplicate;

    const sim::MenuItem* item = state.findMenuItem("varnolt_record");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->context, sim::MenuContext::Tools);
    EXPECT_EQ(item->caption, "Record this call");
    EXPECT_EQ(item->icon, "/opt/varnolt/rec.png");
    EXPECT_EQ(item->contactTypeFilter, sim::ContactTypeFilter::Skype);
    EXPECT_TRUE(item->multipleContacts);
}

class RecordingListener : public sim::CallDevicesListener {
public:
    void onCallDevicesChanged(const sim::Call& call) override { calls.push_back(call); }
    std::vector<sim::Call> calls;
};

TEST_F(CommandProcessorTest, AlterCallMovesTheAudioEchoesTheCommandAndRecordsTheChange) {
    RecordingListener listener;
    CommandProcessor withListener{state, &listener, [] { return now; }};

    EXPECT_EQ(withListener.process("#1 ALTER CALL 17 SET_CAPTURE_MIC PORT=\"5555\""),
              std::vector<std::string>{"#1 ALTER CALL 17 SET_CAPTURE_MIC PORT=\"5555\""});
    EXPECT_EQ(withListener.process("#2 ALTER CALL 17 SET_OUTPUT SOUNDCARD=\"default\", PORT=\"5556\""),
              std::vector<std::string>{"#2 ALTER CALL 17 SET_OUTPUT SOUNDCARD=\"default\", PORT=\"5556\""});
    EXPECT_EQ(reply("#3 GET CALL 17 CAPTURE_MIC"), "#3 CALL 17 CAPTURE_MIC PORT=\"5555\"");
    EXPECT_EQ(reply("#4 GET CALL 17 OUTPUT"), "#4 CALL 17 OUTPUT SOUNDCARD=\"default\", PORT=\"5556\"");

    ASSERT_EQ(listener.calls.size(), 2U);
    EXPECT_EQ(listener.calls[1].captureMic.port(), std::optional<uint16_t>(5555));
    EXPECT_EQ(listener.calls[1].output.port(), std::optional<uint16_t>(5556));
    const auto& changes = state.deviceChanges();
    ASSERT_EQ(changes.size(), 2U);
    EXPECT_EQ(changes[0].property, "CAPTURE_MIC");
    EXPECT_EQ(changes[1].property, "OUTPUT");
    EXPECT_EQ(changes[1].devices.format(), "SOUNDCARD=\"default\", PORT=\"5556\"");
    EXPECT_LE(changes[0].time, changes[1].time);
}

} // namespace
