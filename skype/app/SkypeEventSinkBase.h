#pragma once

#include "core/Chat.h"
#include "core/Properties.h"
#include "runtime/critical_section.h"
#include "skype/ISkype4COMEvents.h"
#include "skype/app/RecentMessageIds.h"
#include "skype/SkypeEventSinkFactory.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace skype {

class ISkype;
class ISkypeEventsImpl;
class SkypeCallEvents;

// What a client's notification sink keeps: the chats it has seen live messages of and the ids of the
// last messages handled, both shared between the feedback thread and the delegate thread (menu clicks).
// The engine is only called outside the lock.
class SkypeEventSinkBase : public ISkype4COMEvents {
public:
    SkypeEventSinkBase(const SkypeEventSinkContext& context, core::Properties& settings,
                       std::shared_ptr<SkypeCallEvents> callEvents);

    void onUninitialize() override {}

protected:
    // False when the message was handled lately.
    [[nodiscard]] bool isNewMessage(int32_t id);
    // The known chat of that name, made empty on first use.
    [[nodiscard]] core::ChatPtr knownChat(const std::string& name);
    // A copy of the known chat of that name, or an empty chat.
    [[nodiscard]] core::ChatPtr copyOfKnownChat(const std::string& name) const;
    // Reports every known chat as closed, in name order; they stay known.
    void flushKnownChats();

    const std::string window_;
    ISkypeEventsImpl& engine_;
    core::Properties& settings_;
    const std::shared_ptr<ISkype> skype_;
    const std::shared_ptr<SkypeCallEvents> callEvents_; // none: calls are not recorded

private:
    mutable runtime::critical_section lock_;
    RecentMessageIds recentIds_;
    std::map<std::string, core::ChatPtr> knownChats_;
};

} // namespace skype
