#pragma once

#include <cstdint>
#include <string_view>

namespace skype {

// The enumerations of Skype's text protocol with the numbers the program works with. A received word is
// compared after upper-casing; a word that is not listed reads as Unknown (-1).

enum class CallStatus : int32_t {
    Unknown = -1,
    Unplaced = 0,
    Routing = 1,
    EarlyMedia = 2,
    Failed = 3,
    Ringing = 4,
    InProgress = 5,
    OnHold = 6,
    Finished = 7,
    Missed = 8,
    Refused = 9,
    Busy = 10,
    Cancelled = 11,
    LocalHold = 12,
    RemoteHold = 13,
    VmBufferingGreeting = 14,
    VmPlayingGreeting = 15,
    VmRecording = 16,
    VmUploading = 17,
    VoicemailSent = 18,
    VmCancelled = 19,
    VmFailed = 20,
    Transferring = 21,
    Transferred = 22,
};

enum class CallType : int32_t {
    Unknown = -1,
    IncomingPstn = 0,
    OutgoingPstn = 1,
    IncomingP2p = 2,
    OutgoingP2p = 3
};

enum class MessageStatus : int32_t { Unknown = -1, Sending = 0, Sent = 1, Received = 2, Read = 3 };

enum class MessageType : int32_t {
    Unknown = -1,
    CreatedChatWith = 0,
    SawMembers = 1,
    AddedMembers = 2,
    SetTopic = 3,
    Said = 4,
    Left = 5,
    Emoted = 6,
    PostedContacts = 7,
    GapInChat = 8,
    SetRole = 9,
    Kicked = 10,
    SetOptions = 11,
    KickBanned = 12,
    JoinedAsApplicant = 13,
    SetPicture = 14,
    SetGuidelines = 15,
};

enum class GroupType : int32_t {
    Unknown = -1,
    CustomGroup = 0,
    AllUsers = 1,
    AllFriends = 2,
    SkypeFriends = 3,
    SkypeoutFriends = 4,
    OnlineFriends = 5,
    UnknownOrPendingauthFriends = 6,
    RecentlyContactedUsers = 7,
    UsersWaitingMyAuthorization = 8,
    UsersAuthorizedByMe = 9,
    UsersBlockedByMe = 10,
    UngroupedFriends = 11,
    SharedGroup = 12,
    ProposedSharedGroup = 13,
};

// Where a menu item of the program appears in Skype, and where a click came from.
enum class MenuContext : int32_t { Unknown = -1, Chat = 0, Call = 1, Contact = 2, Myself = 3, Tools = 4 };

// Where a call's audio goes or comes from.
enum class DeviceType : int32_t { SoundCard = 0, Port = 1, File = 2 };

// Which contacts a menu item is offered for.
enum class ContactTypeFilter : int32_t { All = 0, Skype = 1, SkypeOut = 2 };

[[nodiscard]] CallStatus callStatusFromText(std::string_view text);
[[nodiscard]] CallType callTypeFromText(std::string_view text);
[[nodiscard]] MessageStatus messageStatusFromText(std::string_view text);
[[nodiscard]] MessageType messageTypeFromText(std::string_view text);
[[nodiscard]] GroupType groupTypeFromText(std::string_view text);
[[nodiscard]] MenuContext menuContextFromText(std::string_view text);

// The wire words; empty for a value that has none.
[[nodiscard]] std::string_view wordOf(MenuContext context);
[[nodiscard]] std::string_view wordOf(DeviceType type);
[[nodiscard]] std::string_view wordOf(ContactTypeFilter filter);

} // namespace skype
