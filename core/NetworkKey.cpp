#include "core/NetworkKey.h"

#include <array>
#include <cstddef>

namespace core {

namespace {

constexpr int32_t testNetworkKey = 255;

constexpr std::array<std::string_view, 12> namesByKey = {
    "internal", "miranda",  "icq",     "msn", "qip",    "skype",
    "yahoo",    "trillian", "winmsgr", "aim", "implus", "pidgin",
};

} // namespace

std::string_view networkKeyName(int32_t key) {
    if (key == testNetworkKey)
        return "test";
    if (key < 0 || static_cast<size_t>(key) >= namesByKey.size())
        return "unknown";
    return namesByKey[static_cast<size_t>(key)];
}

} // namespace core
