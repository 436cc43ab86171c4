#pragma once

#include <string>

namespace mailbox {

// Told the outcome of each forward of a stored chat or recording; called on the mailbox worker's thread,
// so an implementation only posts the news on.
class IForwardingEventObserver {
public:
    virtual ~IForwardingEventObserver() = default;

    virtual void onForwarded() = 0;
    virtual void onForwardFailed(const std::string& error) = 0;
};

} // namespace mailbox
