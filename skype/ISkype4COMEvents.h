#pragma once

#include "skype/CCollection.h"
#include "skype/ISkypeDelegateOwner.h"
#include "skype/SkypeEnumerations.h"

#include <memory>
#include <string>

namespace skype {

class ICommand;
class IPluginMenuItem;
class IUser;

// The notification sink of one attached Skype client: what the engine hands it. The engine makes one per
// client through the factory it was given, sets it as that client's event target and keeps it until the
// client goes away or the engine shuts down.
class ISkype4COMEvents {
public:
    virtual ~ISkype4COMEvents() = default;

    // On the client's feedback thread, in arrival order with the lines; may issue Skype requests.
    virtual void onAttachmentStatus(AttachStatus status) = 0;
    // On the client's feedback thread: a line the client sent, with the request it answered, if any;
    // may issue Skype requests.
    virtual void onReply(const std::shared_ptr<ICommand>& command) = 0;
    // On the delegate thread, inside the engine's locks: must not issue Skype requests, whose replies
    // only that thread could take in.
    virtual void onMenuItemClicked(const std::shared_ptr<IPluginMenuItem>& item,
                                   const CCollection<IUser>& users, MenuContext context,
                                   const std::string& contextId) = 0;
    // The client went away or the engine shuts down: nothing is delivered any more and requests through
    // this client fail at once. Runs on neither the delegate thread nor the feedback thread.
    virtual void onUninitialize() = 0;
};

} // namespace skype
