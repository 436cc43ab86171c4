#include "sim/SkypeEnums.h"

#include "sim/TextWords.h"

#include <array>
#include <utility>

namespace sim {
namespace {

template <class Enum, std::size_t N> using WordTable = std::array<std::pair<Enum, std::string_view>, N>;

// The first word of a value is the one written; later ones are older spellings still read.
constexpr WordTable<CallStatus, 25> callStatusWords{{
    {CallStatus::Unplaced, "UNPLACED"},
    {CallStatus::Routing, "ROUTING"},
    {CallStatus::EarlyMedia, "EARLYMEDIA"},
    {CallStatus::Failed, "FAILED"},
    {CallStatus::Ringing, "RINGING"},
    {CallStatus::InProgress, "INPROGRESS"},
    {CallStatus::OnHold, "ONHOLD"},
    {CallStatus::Finished, "FINISHED"},
    {CallStatus::Missed, "MISSED"},
    {CallStatus::Refused, "REFUSED"},
    {CallStatus::Busy, "BUSY"},
    {CallStatus::Cancelled, "CANCELLED"},
    {CallStatus::LocalHold, "LOCALHOLD"},
    {CallStatus::RemoteHold, "REMOTEHOLD"},
    {CallStatus::VmBufferingGreeting, "VM_BUFFERING_GREETING"},
    {CallStatus::VmPlayingGreeting, "VM_PLAYING_GREETING"},
    {CallStatus::VmRecording, "VM_RECORDING"},
    {CallStatus::VmUploading, "VM_UPLOADING"},
    {CallStatus::VoicemailSent, "VM_SENT"},
    {CallStatus::VmCancelled, "VM_CANCELLED"},
    {CallStatus::VmFailed, "VM_FAILED"},
    {CallStatus::Transferring, "TRANSFERRING"},
    {CallStatus::Transferred, "TRANSFERRED"},
    {CallStatus::RedialPending, "REDIAL_PENDING"},
    {CallStatus::VoicemailSent, "VOICEMAIL_SENT"},
}};

constexpr WordTable<CallType, 4> callTypeWords{{
    {CallType::IncomingPstn, "INCOMING_PSTN"},
    {CallType::OutgoingPstn, "OUTGOING_PSTN"},
    {CallType::IncomingP2p, "INCOMING_P2P"},
    {CallType::OutgoingP2p, "OUTGOING_P2P"},
}};

constexpr WordTable<MessageStatus, 5> messageStatusWords{{
    {MessageStatus::Unknown, "UNKNOWN"},
    {MessageStatus::Sending, "SENDING"},
    {MessageStatus::Sent, "SENT"},
    {MessageStatus::Received, "RECEIVED"},
    {MessageStatus::Read, "READ"},
}};

constexpr WordTable<MessageType, 18> messageTypeWords{{
    {MessageType::Unknown, "UNKNOWN"},
    {MessageType::CreatedChatWith, "CREATEDCHATWITH"},
    {MessageType::SawMembers, "SAWMEMBERS"},
    {MessageType::AddedMembers, "ADDEDMEMBERS"},
    {MessageType::SetTopic, "SETTOPIC"},
    {MessageType::Said, "SAID"},
    {MessageType::Left, "LEFT"},
    {MessageType::Emoted, "EMOTED"},
    {MessageType::PostedContacts, "POSTEDCONTACTS"},
    {MessageType::GapInChat, "GAP_IN_CHAT"},
    {MessageType::SetRole, "SETROLE"},
    {MessageType::Kicked, "KICKED"},
    {MessageType::SetOptions, "SETOPTIONS"},
    {MessageType::KickBanned, "KICKBANNED"},
    {MessageType::JoinedAsApplicant, "JOINEDASAPPLICANT"},
    {MessageType::SetPicture, "SETPICTURE"},
    {MessageType::SetGuidelines, "SETGUIDELINES"},
    {MessageType::GapInChat, "GAPINCHAT"},
}};

constexpr WordTable<GroupType, 14> groupTypeWords{{
    {GroupType::CustomGroup, "CUSTOM_GROUP"},
    {GroupType::AllUsers, "ALL_USERS"},
    {GroupType::AllFriends, "ALL_FRIENDS"},
    {GroupType::SkypeFriends, "SKYPE_FRIENDS"},
    {GroupType::SkypeoutFriends, "SKYPEOUT_FRIENDS"},
    {GroupType::OnlineFriends, "ONLINE_FRIENDS"},
    {GroupType::UnknownOrPendingauthFriends, "UNKNOWN_OR_PENDINGAUTH_FRIENDS"},
    {GroupType::RecentlyContactedUsers, "RECENTLY_CONTACTED_USERS"},
    {GroupType::UsersWaitingMyAuthorization, "USERS_WAITING_MY_AUTHORIZATION"},
    {GroupType::UsersAuthorizedByMe, "USERS_AUTHORIZED_BY_ME"},
    {GroupType::UsersBlockedByMe, "USERS_BLOCKED_BY_ME"},
    {GroupType::UngroupedFriends, "UNGROUPED_FRIENDS"},
    {GroupType::SharedGroup, "SHARED_GROUP"},
    {GroupType::ProposedSharedGroup, "PROPOSED_SHARED_GROUP"},
}};

constexpr WordTable<MenuContext, 5> menuContextWords{{
    {MenuContext::Chat, "CHAT"},
    {MenuContext::Call, "CALL"},
    {MenuContext::Contact, "CONTACT"},
    {MenuContext::Myself, "MYSELF"},
    {MenuContext::Tools, "TOOLS"},
}};

constexpr WordTable<ContactTypeFilter, 3> contactTypeFilterWords{{
    {ContactTypeFilter::All, "ALL"},
    {ContactTypeFilter::Skype, "SKYPE"},
    {ContactTypeFilter::SkypeOut, "SKYPEOUT"},
}};

template <class Enum, std::size_t N>
std::string_view lookUpWord(const WordTable<Enum, N>& table, Enum value) {
    for (const auto& [entry, word] : table)
        if (entry == value)
            return word;
    return {};
}

template <class Enum, std::size_t N>
std::optional<Enum> lookUpValue(const WordTable<Enum, N>& table, std::string_view word) {
    const std::string upper = toUpper(word);
    for (const auto& [entry, entryWord] : table)
        if (entryWord == upper)
            return entry;
    return std::nullopt;
}

} // namespace

std::string_view wordOf(CallStatus value) {
    return lookUpWord(callStatusWords, value);
}
std::string_view wordOf(CallType value) {
    return lookUpWord(callTypeWords, value);
}
std::string_view wordOf(MessageStatus value) {
    return lookUpWord(messageStatusWords, value);
}
std::string_view wordOf(MessageType value) {
    return lookUpWord(messageTypeWords, value);
}
std::string_view wordOf(GroupType value) {
    return lookUpWord(groupTypeWords, value);
}
std::string_view wordOf(MenuContext value) {
    return lookUpWord(menuContextWords, value);
}
std::string_view wordOf(ContactTypeFilter value) {
    return lookUpWord(contactTypeFilterWords, value);
}

template <> std::optional<CallStatus> enumFromWord<CallStatus>(std::string_view word) {
    return lookUpValue(callStatusWords, word);
}
template <> std::optional<CallType> enumFromWord<CallType>(std::string_view word) {
    return lookUpValue(callTypeWords, word);
}
template <> std::optional<MessageStatus> enumFromWord<MessageStatus>(std::string_view word) {
    return lookUpValue(messageStatusWords, word);
}
template <> std::optional<MessageType> enumFromWord<MessageType>(std::string_view word) {
    return lookUpValue(messageTypeWords, word);
}
template <> std::optional<GroupType> enumFromWord<GroupType>(std::string_view word) {
    return lookUpValue(groupTypeWords, word);
}
template <> std::optional<MenuContext> enumFromWord<MenuContext>(std::string_view word) {
    return lookUpValue(menuContextWords, word);
}
template <> std::optional<ContactTypeFilter> enumFromWord<ContactTypeFilter>(std::string_view word) {
    return lookUpValue(contactTypeFilterWords, word);
}

bool isCallOver(CallStatus status) {
    switch (status) {
    case CallStatus::Failed:
    case CallStatus::Finished:
    case CallStatus::Missed:
    case CallStatus::Refused:
    case CallStatus::Busy:
    case CallStatus::Cancelled:
    case CallStatus::VmFailed:
    case CallStatus::VmCancelled:
    case CallStatus::VoicemailSent:
    case CallStatus::Transferred:
        return true;
    default:
        return false;
    }
}

} // namespace sim
