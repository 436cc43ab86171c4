#pragma once

#include <functional>
#include <memory>
#include <string>

namespace skype {

class ISkype;
class ISkype4COMEvents;
class ISkypeEventsImpl;

// What a notification sink is built with: its client's window, the engine to report to, and the
// client's object model, through which it may issue requests.
struct SkypeEventSinkContext {
    std::string window;
    ISkypeEventsImpl& engine;
    std::shared_ptr<ISkype> skype;
};

// Builds the notification sink of a newly attached client; called on the delegate thread under the
// engine's lock, so it must not issue Skype requests. Handed to the engine by the layer that defines the
// sink.
using SkypeEventSinkFactory = std::function<std::unique_ptr<ISkype4COMEvents>(const SkypeEventSinkContext&)>;

} // namespace skype
