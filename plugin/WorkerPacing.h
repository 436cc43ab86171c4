#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace skype {

// How the Skype worker's long jobs yield: they end early when its stop is requested, and pause between
// Skype requests so that the client keeps answering its user.
struct WorkerPacing {
    std::function<bool()> stopRequested;
    std::chrono::milliseconds pauseLength{10};

    void pause() const { std::this_thread::sleep_for(pauseLength); }
};

} // namespace skype
