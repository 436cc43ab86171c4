#pragma once

#include "skype/CCollection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace skype {

class IChatMessage;
class IUser;
class SkypeApiHandler;

// A Skype chat, known by name (UTF-8; the wide form is decoded from it). Every read is one request.
class IChat {
public:
    IChat(std::shared_ptr<SkypeApiHandler> handler, std::string name);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] std::wstring wideName() const;

    // The automation date of the chat's creation.
    [[nodiscard]] double timestamp() const;
    [[nodiscard]] CCollection<IChatMessage> messages() const;
    // -1 when the user bookmarked the chat, else 0.
    [[nodiscard]] int32_t bookmarked() const;
    [[nodiscard]] std::string topic() const;
    [[nodiscard]] CCollection<IUser> members() const;
    [[nodiscard]] CCollection<IUser> posters() const;
    // Posts the text into the chat; the new message, or nothing when Skype refused it. The text goes to
    // the end of the command, where Skype takes it whole, line breaks of a multi-line message included.
    std::shared_ptr<IChatMessage> sendMessage(std::string_view text) const;

private:
    [[nodiscard]] std::string command(std::string_view property) const;
    [[nodiscard]] std::string get(std::string_view property) const;
    [[nodiscard]] CCollection<IUser> users(std::string_view property) const;

    std::shared_ptr<SkypeApiHandler> handler_;
    std::string name_;
};

} // namespace skype
