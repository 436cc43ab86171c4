#include "skype/IUser.h"

#include "runtime/charset.h"
#include "skype/CSkypeStringRequest.h"
#include "skype/CommandValue.h"

namespace skype {

IUser::IUser(std::shared_ptr<SkypeApiHandler> handler, std::string handle)
    : handler_(std::move(handler)), handle_(std::move(handle)) {}

std::wstring IUser::wideHandle() const {
    return runtime::fromUtf8(handle_);
}

std::string IUser::fullName() const {
    return CSkypeStringRequest::execute(*handler_, "USER " + commandValue(handle_) + " FULLNAME",
                                        RequestMode::Get);
}

} // namespace skype
