#include "core/ChatActivePeriod.h"

#include <array>
#include <cstddef>

namespace core {

namespace {

constexpr std::array<int32_t, 6> periodsByIndex = {1800, 3600, 7200, 14400, 28800, 43200};
constexpr int32_t defaultPeriod = 7200;

} // namespace

int32_t chatActivePeriodSeconds(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= periodsByIndex.size())
        return defaultPeriod;
    return periodsByIndex[static_cast<size_t>(index)];
}

} // namespace core
