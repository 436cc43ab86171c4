#pragma once

#include "skype/CCollection.h"
#include "skype/SkypeEnumerations.h"

#include <memory>
#include <string>
#include <string_view>

namespace skype {

class IUser;
class SkypeApiHandler;

// A contact group of the Skype user, known by its id. Every read is one request.
class IGroup {
public:
    IGroup(std::shared_ptr<SkypeApiHandler> handler, std::string id);

    [[nodiscard]] const std::string& id() const { return id_; }
    [[nodiscard]] GroupType type() const;
    [[nodiscard]] std::string displayName() const;
    [[nodiscard]] CCollection<IUser> users() const;

private:
    [[nodiscard]] std::string command(std::string_view property) const;

    std::shared_ptr<SkypeApiHandler> handler_;
    std::string id_;
};

} // namespace skype
