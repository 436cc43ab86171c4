#include "skype/IChat.h"

#include "runtime/charset.h"
#include "skype/CSkypeListRequest.h"
#include "skype/CSkypeStringRequest.h"
#include "skype/CommandValue.h"
#include "skype/IChatMessage.h"
#include "skype/IUser.h"
#include "skype/ReplyText.h"
#include "skype/SkypeValues.h"

namespace skype {

IChat::IChat(std::shared_ptr<SkypeApiHandler> handler, std::string name)
    : handler_(std::move(handler)), name_(std::move(name)) {}

std::wstring IChat::wideName() const {
    return runtime::fromUtf8(name_);
}

std::string IChat::command(std::string_view property) const {
    return "CHAT " + commandValue(name_) + ' ' + std::string(property);
}

std::string IChat::get(std::string_view property) const {
    return CSkypeStringRequest::execute(*handler_, command(property), RequestMode::Get);
}

double IChat::timestamp() const {
    return dateFromText(get("TIMESTAMP"));
}

CCollection<IChatMessage> IChat::messages() const {
    CCollection<IChatMessage> messages;
    for (const auto& id :
         CSkypeListRequest::execute(*handler_, command("CHATMESSAGES"), RequestMode::Get, ","))
        messages.add(std::make_shared<IChatMessage>(handler_, integerFromText(id)));
    return messages;
}

int32_t IChat::bookmarked() const {
    return booleanFromText(get("BOOKMARKED"));
}

std::string IChat::topic() const {
    return get("TOPIC");
}

CCollection<IUser> IChat::members() const {
    return users("MEMBERS");
}

CCollection<IUser> IChat::posters() const {
    return users("POSTERS");
}

CCollection<IUser> IChat::users(std::string_view property) const {
    CCollection<IUser> users;
    for (auto& handle :
         CSkypeListRequest::execute(*handler_, command(property), RequestMode::Get, userSeparators))
        users.add(std::make_shared<IUser>(handler_, std::move(handle)));
    return users;
}

std::shared_ptr<IChatMessage> IChat::sendMessage(std::string_view text) const {
    // The reply names the new message and its status: CHATMESSAGE 43 STATUS SENDING.
    const auto id = integerFromText(CSkypeStringRequest::execute(
        *handler_, "CHATMESSAGE " + commandValue(name_) + ' ' + std::string(text), RequestMode::Raw,
        "CHATMESSAGE"));
    if (id == 0)
        return nullptr;
    return std::make_shared<IChatMessage>(handler_, id);
}

} // namespace skype
