#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace sim {

// The attach message's values: the four answers to a program and the "API available" broadcast.
namespace attach_status {
inline constexpr uint32_t success = 0;
inline constexpr uint32_t pendingAuthorization = 1;
inline constexpr uint32_t refused = 2;
inline constexpr uint32_t notAvailable = 3;
inline constexpr uint32_t apiAvailable = 0x8001;
} // namespace attach_status

struct AttachStep {
    uint32_t status = attach_status::success;
    bool broadcast = false;             // to every program (the signal), not only the discovering one
    std::chrono::milliseconds delay{0}; // after the previous step
};

// How a simulated client answers each discover broadcast: its steps in order, each after its delay.
struct AttachScript {
    std::vector<AttachStep> steps;

    [[nodiscard]] static AttachScript success();
    [[nodiscard]] static AttachScript pendingThenSuccess(std::chrono::milliseconds delay);
    [[nodiscard]] static AttachScript pendingThenRefused(std::chrono::milliseconds delay);
    [[nodiscard]] static AttachScript notAvailable();
    [[nodiscard]] static AttachScript apiAvailable();
};

} // namespace sim
