#pragma once

#include "sim/AudioSignal.h"

#include <chrono>
#include <cstddef>
#include <vector>

namespace sim {

enum class AudioChannelKind { Microphone, Output };

enum class Pace {
    RealTime, // each chunk leaves when its audio would have been spoken
    Fast,     // as fast as the listener takes it
};

// How one channel of a call streams once the call's audio is redirected to ports.
struct AudioPlan {
    AudioSignal signal = AudioSignal::tone(440.0);
    Pace pace = Pace::RealTime;
    std::vector<std::size_t> chunkSizes{640}; // bytes per write, used in turn; odd sizes are allowed
    std::chrono::milliseconds startDelay{0};  // connect this much later than the redirection
};

} // namespace sim
