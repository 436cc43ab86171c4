#pragma once

#include <cstdint>
#include <string_view>

namespace core {

// The instant-messaging network a core and the items it produces belong to.
inline constexpr int32_t skypeNetworkKey = 5;

// The network's name as it appears in texts; "unknown" for keys without one.
[[nodiscard]] std::string_view networkKeyName(int32_t key);

} // namespace core
