#include "skype/SkypeEnumerations.h"

#include "skype/ReplyText.h"

#include <array>
#include <utility>

namespace skype {
namespace {

template <class Enum, std::size_t Size> using WordTable = std::array<std::pair<Enum, std::string_view>, Size>;

constexpr WordTable<CallStatus, 23> callStatuses{{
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
    {CallStatus::VoicemailSent, "VOICEMAIL_SENT"},
    {CallStatus::VmCancelled, "VM_CANCELLED"},
    {CallStatus::VmFailed, "VM_FAILED"},
    {CallStatus::Transferring, "TRANSFERRING"},
    {CallStatus::Transferred, "TRANSFERRED"},
}};

constexpr WordTable<CallType, 4> callTypes{{
    {CallType::IncomingPstn, "INCOMING_PSTN"},
    {CallType::OutgoingPstn, "OUTGOING_PSTN"},
    {CallType::IncomingP2p, "INCOMING_P2P"},
    {CallType::OutgoingP2p, "OUTGOING_P2P"},
}};

constexpr WordTable<MessageStatus, 5> messageStatuses{{
    {MessageStatus::Unknown, "UNKNOWN"},
    {MessageStatus::Sending, "SENDING"},
    {MessageStatus::Sent, "SENT"},
    {MessageStatus::Received, "RECEIVED"},
    {MessageStatus::Read, "READ"},
}};

// TEXT is what older clients call a said message.
constexpr WordTable<MessageType, 18> messageTypes{{
    {MessageType::Unknown, "UNKNOWN"},
    {MessageType::CreatedChatWith, "CREATEDCHATWITH"},
    {MessageType::SawMembers, "SAWMEMBERS"},
    {MessageType::AddedMembers, "ADDEDMEMBERS"},
    {MessageType::SetTopic, "SETTOPIC"},
    {MessageType::Said, "SAID"},
    {MessageType::Left, "LEFT"},
    {MessageType::Emoted, "EMOTED"},
    {MessageType::PostedContacts, "POSTEDCONTACTS"},
    {MessageType::GapInChat, "GAPINCHAT"},
    {MessageType::SetRole, "SETROLE"},
    {MessageType::Kicked, "KICKED"},
    {MessageType::SetOptions, "SETOPTIONS"},
    {MessageType::KickBanned, "KICKBANNED"},
    {MessageType::JoinedAsApplicant, "JOINEDASAPPLICANT"},
    {MessageType::SetPicture, "SETPICTURE"},
    {MessageType::SetGuidelines, "SETGUIDELINES"},
    {MessageType::Said, "TEXT"},
}};

constexpr WordTable<GroupType, 14> groupTypes{{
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

constexpr WordTable<MenuContext, 5> menuContexts{{
    {MenuContext::Chat, "CHAT"},
    {MenuContext::Call, "CALL"},
    {MenuContext::Contact, "CONTACT"},
    {MenuContext::Myself, "MYSELF"},
    {MenuContext::Tools, "TOOLS"},
}};

constexpr WordTable<DeviceType, 3> deviceTypes{{
    {DeviceType::SoundCard, "SOUNDCARD"},
    {DeviceType::Port, "PORT"},
    {DeviceType::File, "FILE"},
}};

constexpr WordTable<ContactTypeFilter, 3> contactTypeFilters{{
    {ContactTypeFilter::All, "ALL"},
    {ContactTypeFilter::Skype, "SKYPE"},
    {ContactTypeFilter::SkypeOut, "SKYPEOUT"},
}};

template <class Enum, std::size_t Size>
[[nodiscard]] Enum valueOf(const WordTable<Enum, Size>& table, std::string_view text) {
    const std::string word = upperCase(text);
    for (const auto& [value, tableWord] : table)
        if (tableWord == word)
            return value;
    return Enum::Unknown;
}

template <class Enum, std::size_t Size>
[[nodiscard]] std::string_view wordIn(const WordTable<Enum, Size>& table, Enum value) {
    for (const auto& [tableValue, word] : table)
        if (tableValue == value)
            return word;
    return {};
}

} // namespace

CallStatus callStatusFromText(std::string_view text) {
    return valueOf(callStatuses, text);
}

CallType callTypeFromText(std::string_view text) {
    return valueOf(callTypes, text);
}

MessageStatus messageStatusFromText(std::string_view text) {
    return valueOf(messageStatuses, text);
}

MessageType messageTypeFromText(std::string_view text) {
    return valueOf(messageTypes, text);
}

GroupType groupTypeFromText(std::string_view text) {
    return valueOf(groupTypes, text);
}

MenuContext menuContextFromText(std::string_view text) {
    return valueOf(menuContexts, text);
}

std::string_view wordOf(MenuContext context) {
    return wordIn(menuContexts, context);
}

std::string_view wordOf(DeviceType type) {
    return wordIn(deviceTypes, type);
}

std::string_view wordOf(ContactTypeFilter filter) {
    return wordIn(contactTypeFilters, filter);
}

} // namespace skype
