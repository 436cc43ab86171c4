#include "core/DurationText.h"

#include "runtime/pruntime_error.h"

namespace core {

std::string durationText(runtime::time_span duration) {
    if (duration.totalSeconds() <= 0)
        return "-----";
    return runtime::formatText("%d:%02d:%02d", duration.hours(), duration.minutes(), duration.seconds());
}

} // namespace core
