#pragma once

#include "skype/CCollection.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace skype {

class ICall;
class IChat;
class IChatMessage;
class IGroup;
class IPluginMenuItem;
class SkypeApiHandler;
struct MenuItemDefinition;

// The root of one attached Skype client's object model. Requests run on the calling thread, which must
// not be the delegate thread, and block for at most the reply time-out. Only the Skype version and the
// current user's handle are kept once read.
class ISkype {
public:
    explicit ISkype(std::shared_ptr<SkypeApiHandler> handler);

    [[nodiscard]] std::string version();
    [[nodiscard]] std::string currentUserHandle();
    [[nodiscard]] std::string currentUserFullName();
    // GET <object> <id> <name>.
    [[nodiscard]] std::string property(std::string_view object, std::string_view id,
                                       std::string_view name) const;

    [[nodiscard]] CCollection<IChat> chats() const;
    [[nodiscard]] CCollection<IGroup> groups() const;
    // A chat with that user, new or the existing dialog; nothing when Skype refused it.
    std::shared_ptr<IChat> createChatWith(std::string_view userHandle) const;
    std::shared_ptr<IPluginMenuItem> createMenuItem(const MenuItemDefinition& item) const;

    [[nodiscard]] std::shared_ptr<IChat> chat(std::string name) const;
    [[nodiscard]] std::shared_ptr<IChatMessage> message(int32_t id) const;
    [[nodiscard]] std::shared_ptr<ICall> call(std::string id) const;

private:
    [[nodiscard]] std::string cached(std::string& value, const char* command);

    std::shared_ptr<SkypeApiHandler> handler_;
    std::mutex cacheLock_;
    std::string version_;
    std::string currentUserHandle_;
};

} // namespace skype
