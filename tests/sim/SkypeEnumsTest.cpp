#include "sim/SkypeEnums.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// Every value's word reads back as that value, in any case; an unlisted word reads as nothing.
template <class Enum> void expectRoundTrip(Enum last, std::string_view unknown) {
    for (int index = 0; index <= static_cast<int>(last); ++index) {
        const auto value = static_cast<Enum>(index);
        const std::string word(sim::wordOf(value));
        SCOPED_TRACE(word);
        EXPECT_FALSE(word.empty());
        EXPECT_EQ(sim::enumFromWord<Enum>(word), value);
        std::string lower = word;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(sim::enumFromWord<Enum>(lower), value);
    }
    EXPECT_FALSE(sim::enumFromWord<Enum>(unknown).has_value());
}

TEST(SkypeEnumsTest, WordsReadBackAsTheirValues) {
    expectRoundTrip(sim::CallStatus::RedialPending, "EXPLODED");
    expectRoundTrip(sim::CallType::OutgoingP2p, "INCOMING_VIDEO");
    expectRoundTrip(sim::MessageStatus::Read, "LOST");
    expectRoundTrip(sim::MessageType::SetGuidelines, "SHOUTED");
    expectRoundTrip(sim::GroupType::ProposedSharedGroup, "BEST_FRIENDS");
    expectRoundTrip(sim::MenuContext::Tools, "DESKTOP");
    expectRoundTrip(sim::ContactTypeFilter::SkypeOut, "PSTN");
}

TEST(SkypeEnumsTest, WireWordsAreSkypes) {
    EXPECT_EQ(sim::wordOf(sim::CallStatus::InProgress), "INPROGRESS");
    EXPECT_EQ(sim::wordOf(sim::CallStatus::VmBufferingGreeting), "VM_BUFFERING_GREETING");
    EXPECT_EQ(sim::wordOf(sim::MessageType::Emoted), "EMOTED");
    EXPECT_EQ(sim::wordOf(sim::GroupType::UnknownOrPendingauthFriends), "UNKNOWN_OR_PENDINGAUTH_FRIENDS");
    EXPECT_EQ(sim::wordOf(sim::CallStatus::VoicemailSent), "VM_SENT");
    EXPECT_EQ(sim::wordOf(sim::CallStatus::RedialPending), "REDIAL_PENDING");
    EXPECT_EQ(sim::wordOf(sim::MessageType::GapInChat), "GAP_IN_CHAT");
}

TEST(SkypeEnumsTest, OlderSpellingsStillRead) {
    EXPECT_EQ(sim::enumFromWord<sim::CallStatus>("VOICEMAIL_SENT"), sim::CallStatus::VoicemailSent);
    EXPECT_EQ(sim::enumFromWord<sim::MessageType>("gapinchat"), sim::MessageType::GapInChat);
}

TEST(SkypeEnumsTest, CallsThatEndedStopTheirAudio) {
    for (const auto status : {sim::CallStatus::Finished, sim::CallStatus::Failed, sim::CallStatus::Missed,
                              sim::CallStatus::Refused, sim::CallStatus::Busy, sim::CallStatus::Cancelled})
        EXPECT_TRUE(sim::isCallOver(status)) << sim::wordOf(status);
    for (const auto status : {sim::CallStatus::Ringing, sim::CallStatus::InProgress, sim::CallStatus::OnHold,
                              sim::CallStatus::LocalHold, sim::CallStatus::RemoteHold})
        EXPECT_FALSE(sim::isCallOver(status)) << sim::wordOf(status);
}

} // namespace
