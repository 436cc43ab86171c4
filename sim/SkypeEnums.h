#pragma once

#include <optional>
#include <string_view>

namespace sim {

// The enumerations of the Skype desktop API with their wire words. Parsing ignores case, as the client
// does; formatting always gives the client's upper-case word.

enum class CallStatus {
    Unplaced,
    Routing,
    EarlyMedia,
    Failed,
    Ringing,
    InProgress,
    OnHold,
    Finished,
    Missed,
    Refused,
    Busy,
    Cancelled,
    LocalHold,
    RemoteHold,
    VmBufferingGreeting,
    VmPlayingGreeting,
    VmRecording,
    VmUploading,
    VoicemailSent,
    VmCancelled,
    VmFailed,
    Transferring,
    Transferred,
    RedialPending,
};

enum class CallType { IncomingPstn, OutgoingPstn, IncomingP2p, OutgoingP2p };

enum class MessageStatus { Unknown, Sending, Sent, Received, Read };

enum class MessageType {
    Unknown,
    CreatedChatWith,
    SawMembers,
    AddedMembers,
    SetTopic,
    Said,
    Left,
    Emoted,
    PostedContacts,
    GapInChat,
    SetRole,
    Kicked,
    SetOptions,
    KickBanned,
    JoinedAsApplicant,
    SetPicture,
    SetGuidelines,
};

enum class GroupType {
    CustomGroup,
    AllUsers,
    AllFriends,
    SkypeFriends,
    SkypeoutFriends,
    OnlineFriends,
    UnknownOrPendingauthFriends,
    RecentlyContactedUsers,
    UsersWaitingMyAuthorization,
    UsersAuthorizedByMe,
    UsersBlockedByMe,
    UngroupedFriends,
    SharedGroup,
    ProposedSharedGroup,
};

enum class MenuContext { Chat, Call, Contact, Myself, Tools };

enum class ContactTypeFilter { All, Skype, SkypeOut };

[[nodiscard]] std::string_view wordOf(CallStatus value);
[[nodiscard]] std::string_view wordOf(CallType value);
[[nodiscard]] std::string_view wordOf(MessageStatus value);
[[nodiscard]] std::string_view wordOf(MessageType value);
[[nodiscard]] std::string_view wordOf(GroupType value);
[[nodiscard]] std::string_view wordOf(MenuContext value);
[[nodiscard]] std::string_view wordOf(ContactTypeFilter value);

// The value named by a wire word, or nothing for a word the client does not know.
template <class Enum> [[nodiscard]] std::optional<Enum> enumFromWord(std::string_view word);

// Whether a call in this status has ended, so its audio stops.
[[nodiscard]] bool isCallOver(CallStatus status);

} // namespace sim
