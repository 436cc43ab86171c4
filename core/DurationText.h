#pragma once

#include "runtime/time_span.h"

#include <string>

namespace core {

// "h:mm:ss" of a duration, days left out; "-----" when there is no positive duration.
[[nodiscard]] std::string durationText(runtime::time_span duration);

} // namespace core
