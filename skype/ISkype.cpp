#include "skype/ISkype.h"

#include "skype/CSkypeListRequest.h"
#include "skype/CSkypeStringRequest.h"
#include "skype/CommandValue.h"
#include "skype/ICall.h"
#include "skype/IChat.h"
#include "skype/IChatMessage.h"
#include "skype/IGroup.h"
#include "skype/IPluginMenuItem.h"
#include "skype/MenuItemDefinition.h"
#include "skype/ReplyText.h"

namespace skype {

ISkype::ISkype(std::shared_ptr<SkypeApiHandler> handler) : handler_(std::move(handler)) {}

std::string ISkype::cached(std::string& value, const char* command) {
    {
        std::lock_guard lock(cacheLock_);
        if (!value.empty())
            return value;
    }
    // Asked without the lock: a request may take up to the reply time-out.
    auto answer = CSkypeStringRequest::execute(*handler_, command, RequestMode::Get);
    std::lock_guard lock(cacheLock_);
    if (!answer.empty())
        value = answer;
    return answer;
}

std::string ISkype::version() {
    return cached(version_, "SKYPEVERSION");
}

std::string ISkype::currentUserHandle() {
    return cached(currentUserHandle_, "CURRENTUSERHANDLE");
}

std::string ISkype::currentUserFullName() {
    return property("USER", currentUserHandle(), "FULLNAME");
}

std::string ISkype::property(std::string_view object, std::string_view id, std::string_view name) const {
    return CSkypeStringRequest::execute(
        *handler_, commandValue(object) + ' ' + commandValue(id) + ' ' + commandValue(name),
        RequestMode::Get);
}

CCollection<IChat> ISkype::chats() const {
    CCollection<IChat> chats;
    for (auto& name : CSkypeListRequest::execute(*handler_, "CHATS", RequestMode::Search, ",", "CHATS"))
        chats.add(chat(std::move(name)));
    return chats;
}

CCollection<IGroup> ISkype::groups() const {
    CCollection<IGroup> groups;
    for (auto& id : CSkypeListRequest::execute(*handler_, "GROUPS ALL", RequestMode::Search, ",", "GROUPS"))
        groups.add(std::make_shared<IGroup>(handler_, std::move(id)));
    return groups;
}

std::shared_ptr<IChat> ISkype::createChatWith(std::string_view userHandle) const {
    // The reply names the chat and its status: CHAT <name> STATUS DIALOG.
    const auto value = CSkypeStringRequest::execute(*handler_, "CHAT CREATE " + commandValue(userHandle),
                                                    RequestMode::Raw, "CHAT");
    const auto name = firstWord(value);
    if (name.empty())
        return nullptr;
    return chat(std::string(name));
}

std::shared_ptr<IPluginMenuItem> ISkype::createMenuItem(const MenuItemDefinition& item) const {
    (void)CSkypeStringRequest::execute(*handler_, item.command(), RequestMode::Raw, "MENU_ITEM " + item.id);
    return std::make_shared<IPluginMenuItem>(item.id);
}

std::shared_ptr<IChat> ISkype::chat(std::string name) const {
    return std::make_shared<IChat>(handler_, std::move(name));
}

std::shared_ptr<IChatMessage> ISkype::message(int32_t id) const {
    return std::make_shared<IChatMessage>(handler_, id);
}

std::shared_ptr<ICall> ISkype::call(std::string id) const {
    return std::make_shared<ICall>(handler_, std::move(id));
}

} // namespace skype
