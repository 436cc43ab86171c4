#pragma once

#include <chrono>
#include <cstdint>

namespace skype {

// The time-outs and the retry period of Skype's own Linux transport.
struct ApiTransportTimings {
    std::chrono::milliseconds invokeTimeout{10000}; // a command line's answer
    std::chrono::milliseconds nameTimeout{120000};  // NAME: Skype may ask its user first
    int32_t retryMs = 10000;                        // how often a Skype that is not ready yet is asked again
};

} // namespace skype
