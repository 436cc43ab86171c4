#include "skype/IGroup.h"

#include "skype/CSkypeListRequest.h"
#include "skype/CSkypeStringRequest.h"
#include "skype/CommandValue.h"
#include "skype/IUser.h"

namespace skype {

IGroup::IGroup(std::shared_ptr<SkypeApiHandler> handler, std::string id)
    : handler_(std::move(handler)), id_(std::move(id)) {}

std::string IGroup::command(std::string_view property) const {
    return "GROUP " + commandValue(id_) + ' ' + std::string(property);
}

GroupType IGroup::type() const {
    return groupTypeFromText(CSkypeStringRequest::execute(*handler_, command("TYPE"), RequestMode::Get));
}

std::string IGroup::displayName() const {
    return CSkypeStringRequest::execute(*handler_, command("DISPLAYNAME"), RequestMode::Get);
}

CCollection<IUser> IGroup::users() const {
    CCollection<IUser> users;
    for (auto& handle : CSkypeListRequest::execute(*handler_, command("USERS"), RequestMode::Get, ","))
        users.add(std::make_shared<IUser>(handler_, std::move(handle)));
    return users;
}

} // namespace skype
