#include "skype/IParticipant.h"

#include <gtest/gtest.h>

#include <string>

namespace skype {
namespace {

TEST(IParticipantTest, ConferenceValueGivesHandleCallTypeAndDisplayName) {
    struct Row {
        const char* name;
        std::string value;
        std::string handle;
        CallType callType;
        std::string displayName;
    };
    const Row rows[] = {
        {"full", "bob INCOMING_P2P INPROGRESS Bob Builder", "bob", CallType::IncomingP2p, "Bob Builder"},
        {"spaces kept in the name", "carol OUTGOING_PSTN ONHOLD Carol  Café ", "carol",
         CallType::OutgoingPstn, "Carol  Café "},
        {"lower-case type", "dave outgoing_p2p RINGING Dave", "dave", CallType::OutgoingP2p, "Dave"},
        {"no name", "eve INCOMING_PSTN INPROGRESS", "eve", CallType::IncomingPstn, ""},
        {"unknown type", "eve VIDEO INPROGRESS Eve", "eve", CallType::Unknown, "Eve"},
        {"handle only", "eve", "eve", CallType::Unknown, ""},
        {"empty", "", "", CallType::Unknown, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto participant = IParticipant::fromValue(row.value);
        EXPECT_EQ(participant.handle(), row.handle);
        EXPECT_EQ(participant.callType(), row.callType);
        EXPECT_EQ(participant.displayName(), row.displayName);
    }
}

TEST(IParticipantTest, WideFormsAreDecodedFromUtf8) {
    const auto participant = IParticipant::fromValue("josé INCOMING_P2P INPROGRESS José ☕");
    EXPECT_EQ(participant.wideHandle(), L"josé");
    EXPECT_EQ(participant.wideDisplayName(), L"José ☕");
}

} // namespace
} // namespace skype
