#include "skype/ChatMessageConversion.h"

#include "core/NetworkKey.h"
#include "skype/IChat.h"
#include "skype/IChatMessage.h"
#include "skype/ISkype.h"
#include "skype/IUser.h"
#include "skype/ProductTexts.h"

namespace skype {

namespace {

void addOthers(core::Participants& participants, const CCollection<IUser>& users, const std::string& own) {
    for (const auto& user : users)
        if (user->handle() != own)
            participants.add({user->handle(), user->fullName(), {}});
}

} // namespace

core::MessagePtr messageFrom(const IChatMessage& message, ISkype& skype) {
    const auto status = message.status();
    const auto own = skype.currentUserHandle();
    const auto sender = message.fromHandle();
    const bool incoming = status != MessageStatus::Sent && sender != own;
    auto body = message.body();
    if (body == product_texts::recordingNotice)
        return nullptr;
    auto record =
        core::newMessage(runtime::time::fromComDate(message.timestamp()), std::move(body),
                         incoming ? core::MessageDirection::Received : core::MessageDirection::Sent);
    record->author = incoming ? core::Contact(sender, message.fromDisplayName(), core::skypeNetworkKey)
                              : core::Contact(core::Participants::ownIdentifier, {}, core::skypeNetworkKey);
    return record;
}

core::Participants participantsOf(const IChat& chat, ISkype& skype) {
    const auto own = skype.currentUserHandle();
    core::Participants participants;
    addOthers(participants, chat.members(), own);
    addOthers(participants, chat.posters(), own);
    participants.setOwnUser(own, skype.currentUserFullName());
    return participants;
}

} // namespace skype
