#pragma once

#include <cstdint>

namespace core {

// How long a chat must stay quiet before it is stored, from the index of the settings' choice list:
// 0 to 5 select half an hour to twelve hours; any other index gives the default of two hours.
[[nodiscard]] int32_t chatActivePeriodSeconds(int32_t index);

} // namespace core
