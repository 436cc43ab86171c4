#pragma once

#include <memory>
#include <string>

namespace skype {

class SkypeApiHandler;

// A Skype user, known by handle (UTF-8; the wide form is decoded from it).
class IUser {
public:
    IUser(std::shared_ptr<SkypeApiHandler> handler, std::string handle);

    [[nodiscard]] const std::string& handle() const { return handle_; }
    [[nodiscard]] std::wstring wideHandle() const;
    // USER <handle> FULLNAME.
    [[nodiscard]] std::string fullName() const;

private:
    std::shared_ptr<SkypeApiHandler> handler_;
    std::string handle_;
};

} // namespace skype
