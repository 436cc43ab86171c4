#pragma once

#include "skype/CSkypeApiDelegate.h"
#include "skype/CSkypeDelegate.h"
#include "skype/ISkypeTransport.h"

#include <functional>
#include <string>

namespace skype {

// Both Skype transports at once, each client reached through the one it speaks: a Skype for Linux through
// its own com.Skype.API transport, also when it starts after the program, every other client through the
// discover mapping. Each delegate reports to the same owner on its own thread.
class SkypeTransports final : public ISkypeTransport {
public:
    SkypeTransports(ISkypeDelegateOwner& owner, ApiTransportTimings apiTimings);

    void Connect() override;
    void Disconnect() override;
    [[nodiscard]] bool SendCommand(const std::string& window, const std::string& text) override;
    void PostCommand(const std::string& window, const std::string& text,
                     std::function<void(bool)> verdict) override;
    // The discover mapping's window, which clients answer.
    [[nodiscard]] std::string ownWindow() const override;

private:
    [[nodiscard]] ISkypeTransport& transportFor(const std::string& window);

    CSkypeApiDelegate skypeApi_;
    CSkypeDelegate discoverMapping_;
};

} // namespace skype
