#include "skype/ChatMessageConversion.h"

#include "core/NetworkKey.h"
#include "skype/IChat.h"
#include "skype/IChatMessage.h"
#include "skype/ISkype.h"
#include "skype/IUser.h"
#include "skype/ProductTexts.h"

#include <set>
#include <string>

namespace skype {

namespace {

// Each user once, though a member who posted is listed twice: every name asked for is a request.
void addOthers(core::Participants& participants, const CCollection<IUser>& users, const std::string& own,
               std::set<std::string>& added) {
    for (const auto& user : users)
        if (user->handle() != own && added.insert(user->handle()).second)
            participants.add({user->handle(), user->fullName(), {}});
}

} // namespace

core::MessagePtr messageFrom(const IChatMessage& message, ISkype& skype) {
    const auto status = message.status();
    return messageFrom(message, skype, status, runtime::time::fromComDate(message.timestamp()));
}

core::MessagePtr messageFrom(const IChatMessage& message, ISkype& skype, MessageStatus status,
                             const runtime::time& time) {
    const auto own = skype.currentUserHandle();
    const auto sender = message.fromHandle();
    const bool incoming = status != MessageStatus::Sent && sender != own;
    auto body = message.body();
    if (body == product_texts::recordingNotice)
        return nullptr;
    auto record = core::newMessage(
        time, std::move(body), incoming ? core::MessageDirection::Received : core::MessageDirection::Sent);
    record->author = incoming ? core::Contact(sender, message.fromDisplayName(), core::skypeNetworkKey)
                              : core::Contact(core::Participants::ownIdentifier, {}, core::skypeNetworkKey);
    return record;
}

core::Participants participantsOf(const IChat& chat, ISkype& skype) {
    const auto own = skype.currentUserHandle();
    core::Participants participants;
    std::set<std::string> added;
    addOthers(participants, chat.members(), own, added);
    addOthers(participants, chat.posters(), own, added);
    participants.setOwnUser(own, skype.currentUserFullName());
    return participants;
}

} // namespace skype
