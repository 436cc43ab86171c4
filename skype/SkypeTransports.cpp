#include "skype/SkypeTransports.h"

namespace skype {

SkypeTransports::SkypeTransports(ISkypeDelegateOwner& owner, ApiTransportTimings apiTimings)
    : skypeApi_(owner, apiTimings), discoverMapping_(owner) {}

void SkypeTransports::Connect() {
    skypeApi_.Connect();
    discoverMapping_.Connect();
}

void SkypeTransports::Disconnect() {
    skypeApi_.Disconnect();
    discoverMapping_.Disconnect();
}

bool SkypeTransports::SendCommand(const std::string& window, const std::string& text) {
    return transportFor(window).SendCommand(window, text);
}

void SkypeTransports::PostCommand(const std::string& window, const std::string& text,
                                  std::function<void(bool)> verdict) {
    transportFor(window).PostCommand(window, text, std::move(verdict));
}

std::string SkypeTransports::ownWindow() const {
    return discoverMapping_.ownWindow();
}

ISkypeTransport& SkypeTransports::transportFor(const std::string& window) {
    if (skypeApi_.reaches(window))
        return skypeApi_;
    return discoverMapping_;
}

} // namespace skype
