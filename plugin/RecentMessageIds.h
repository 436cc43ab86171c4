#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace skype {

// The ids of the last few messages handled, oldest first, so that a message Skype reports as sending and
// then as sent passes once. Not locked: its owner guards it.
class RecentMessageIds {
public:
    static constexpr std::size_t capacity = 10;

    // False when the id is among the recent ones; otherwise remembers it, forgetting the oldest beyond
    // the capacity.
    [[nodiscard]] bool add(int32_t id);

private:
    std::deque<int32_t> ids_;
};

} // namespace skype
