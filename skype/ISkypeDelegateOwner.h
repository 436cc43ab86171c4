#pragma once

#include <cstdint>
#include <string>

namespace skype {

// An attach status as the transport reports it; the numbers are those the command engine logs.
enum class AttachStatus : int32_t {
    Success = 0,              // the client accepted the program
    PendingAuthorization = 1, // the client asks its user first
    Refused = 2,              // the user or the client said no
    NotAvailable = 3,         // the client went away or logged out
    ApiAvailable = 4,         // a client started and invites programs to attach
};

// The receiver of everything that arrives on the transport. Both calls run on the delegate thread, one
// at a time in arrival order; a window is the sending client's unique bus name. A reply that a send's return
// value brings may instead come on the thread that sent and waits for it, still in its turn.
class ISkypeDelegateOwner {
public:
    virtual ~ISkypeDelegateOwner() = default;

    virtual void OnAttachmentStatus(const std::string& window, AttachStatus status) = 0;
    virtual void OnSkypeMessage(const std::string& window, const std::string& text) = 0;
};

} // namespace skype
