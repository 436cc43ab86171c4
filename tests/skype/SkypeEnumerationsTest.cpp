#include "skype/SkypeEnumerations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace skype {
namespace {

// Every word of a table with the number it reads as, in table order.
struct Table {
    const char* name;
    std::function<int(std::string_view)> read;
    std::vector<std::string> words; // the word of value 0, 1, 2, ...
    bool listsUnknown = false;      // "UNKNOWN" is the table's own word for -1
};

template <class Enum> std::function<int(std::string_view)> reading(Enum (*read)(std::string_view)) {
    return [read](std::string_view text) { return static_cast<int>(read(text)); };
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

TEST(SkypeEnumerationsTest, EveryWordReadsAsItsNumberInAnyCase) {
    const Table tables[] = {
        {"call status",
         reading(callStatusFromText),
         {"UNPLACED",
          "ROUTING",
          "EARLYMEDIA",
          "FAILED",
          "RINGING",
          "INPROGRESS",
          "ONHOLD",
          "FINISHED",
          "MISSED",
          "REFUSED",
          "BUSY",
          "CANCELLED",
          "LOCALHOLD",
          "REMOTEHOLD",
          "VM_BUFFERING_GREETING",
          "VM_PLAYING_GREETING",
          "VM_RECORDING",
          "VM_UPLOADING",
          "VOICEMAIL_SENT",
          "VM_CANCELLED",
          "VM_FAILED",
          "TRANSFERRING",
          "TRANSFERRED"}},
        {"call type",
         reading(callTypeFromText),
         {"INCOMING_PSTN", "OUTGOING_PSTN", "INCOMING_P2P", "OUTGOING_P2P"}},
        {"message status", reading(messageStatusFromText), {"SENDING", "SENT", "RECEIVED", "READ"}, true},
        {"message type",
         reading(messageTypeFromText),
         {"CREATEDCHATWITH", "SAWMEMBERS", "ADDEDMEMBERS", "SETTOPIC", "SAID", "LEFT", "EMOTED",
          "POSTEDCONTACTS", "GAPINCHAT", "SETROLE", "KICKED", "SETOPTIONS", "KICKBANNED", "JOINEDASAPPLICANT",
          "SETPICTURE", "SETGUIDELINES"},
         true},
        {"group type",
         reading(groupTypeFromText),
         {"CUSTOM_GROUP", "ALL_USERS", "ALL_FRIENDS", "SKYPE_FRIENDS", "SKYPEOUT_FRIENDS", "ONLINE_FRIENDS",
          "UNKNOWN_OR_PENDINGAUTH_FRIENDS", "RECENTLY_CONTACTED_USERS", "USERS_WAITING_MY_AUTHORIZATION",
          "USERS_AUTHORIZED_BY_ME", "USERS_BLOCKED_BY_ME", "UNGROUPED_FRIENDS", "SHARED_GROUP",
          "PROPOSED_SHARED_GROUP"}},
        {"menu context", reading(menuContextFromText), {"CHAT", "CALL", "CONTACT", "MYSELF", "TOOLS"}},
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.name);
        for (std::size_t value = 0; value < table.words.size(); ++value) {
            EXPECT_EQ(table.read(table.words[value]), static_cast<int>(value)) << table.words[value];
            EXPECT_EQ(table.read(lowerCase(table.words[value])), static_cast<int>(value))
                << table.words[value];
        }
        for (const std::string unlisted : {"", "NONSENSE", "INPROGRESS ", " SAID", "CHAT_"}) {
            EXPECT_EQ(table.read(unlisted), -1) << "'" << unlisted << "'";
        }
        if (table.listsUnknown) {
            EXPECT_EQ(table.read("UNKNOWN"), -1);
        }
    }
}

TEST(SkypeEnumerationsTest, WordsOfOtherClientVersions) {
    struct Row {
        const char* name;
        std::function<int(std::string_view)> read;
        std::string word;
        int value;
    };
    const Row rows[] = {
        {"older clients' said message", reading(messageTypeFromText), "TEXT", 4},
        {"in lower case", reading(messageTypeFromText), "text", 4},
        {"gap in chat as Skype spells it", reading(messageTypeFromText), "GAP_IN_CHAT", -1},
        {"voicemail sent as Skype spells it", reading(callStatusFromText), "VM_SENT", -1},
        {"redial pending", reading(callStatusFromText), "REDIAL_PENDING", -1},
        {"waiting for a redial", reading(callStatusFromText), "WAITING_REDIAL_COMMAND", -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.read(row.word), row.value) << row.name;
}

TEST(SkypeEnumerationsTest, WordsWrittenToSkype) {
    EXPECT_EQ(wordOf(MenuContext::Chat), "CHAT");
    EXPECT_EQ(wordOf(MenuContext::Call), "CALL");
    EXPECT_EQ(wordOf(MenuContext::Contact), "CONTACT");
    EXPECT_EQ(wordOf(MenuContext::Myself), "MYSELF");
    EXPECT_EQ(wordOf(MenuContext::Tools), "TOOLS");
    EXPECT_EQ(wordOf(MenuContext::Unknown), "");
    EXPECT_EQ(wordOf(DeviceType::SoundCard), "SOUNDCARD");
    EXPECT_EQ(wordOf(DeviceType::Port), "PORT");
    EXPECT_EQ(wordOf(DeviceType::File), "FILE");
    EXPECT_EQ(wordOf(ContactTypeFilter::All), "ALL");
    EXPECT_EQ(wordOf(ContactTypeFilter::Skype), "SKYPE");
    EXPECT_EQ(wordOf(ContactTypeFilter::SkypeOut), "SKYPEOUT");
    EXPECT_EQ(wordOf(static_cast<ContactTypeFilter>(3)), "");
}

} // namespace
} // namespace skype
