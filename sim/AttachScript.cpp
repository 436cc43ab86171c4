#include "sim/AttachScript.h"

namespace sim {

AttachScript AttachScript::success() {
    return {{{attach_status::success, false, {}}}};
}

AttachScript AttachScript::pendingThenSuccess(std::chrono::milliseconds delay) {
    return {{{attach_status::pendingAuthorization, false, {}}, {attach_status::success, false, delay}}};
}

AttachScript AttachScript::pendingThenRefused(std::chrono::milliseconds delay) {
    return {{{attach_status::pendingAuthorization, false, {}}, {attach_status::refused, false, delay}}};
}

AttachScript AttachScript::notAvailable() {
    return {{{attach_status::notAvailable, false, {}}}};
}

AttachScript AttachScript::apiAvailable() {
    return {{{attach_status::apiAvailable, true, {}}}};
}

} // namespace sim
