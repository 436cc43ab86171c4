#pragma once

#include <functional>
#include <string>

namespace skype {

// The command engine's view of a Skype transport: how it attaches, and how lines go out to a client's
// window. Whatever arrives goes to the transport's ISkypeDelegateOwner on the transport's own thread.
class ISkypeTransport {
public:
    virtual ~ISkypeTransport() = default;

    // Starts attaching to the clients the transport can reach.
    virtual void Connect() = 0;
    // Ends the event loop; afterwards nothing arrives any more and nothing can be sent.
    virtual void Disconnect() = 0;
    // Hands one line to a client's window and waits, never without end, for its verdict: true when the
    // client took it. Any thread.
    [[nodiscard]] virtual bool SendCommand(const std::string& window, const std::string& text) = 0;
    // Hands one line to a client's window without waiting; the verdict goes to the callback on the
    // transport's thread, within a short time-out. No verdict comes when the loop ends first.
    virtual void PostCommand(const std::string& window, const std::string& text,
                             std::function<void(bool)> verdict) = 0;
    // The own connection's unique bus name; empty before it opened and after the loop ended.
    [[nodiscard]] virtual std::string ownWindow() const = 0;
};

} // namespace skype
