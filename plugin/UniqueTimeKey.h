#pragma once

#include "runtime/time.h"
#include "runtime/time_span.h"

#include <map>
#include <utility>

namespace skype {

// Inserts under the time, or 1 ms later, repeatedly, when the time is taken, so that items of the same
// moment keep apart in arrival order. Returns the key used.
template <class Value>
runtime::time insertAtUniqueTime(std::map<runtime::time, Value>& items, runtime::time key, Value value) {
    while (items.contains(key))
        key = key.add(runtime::time_span(0, 1));
    items.emplace(key, std::move(value));
    return key;
}

} // namespace skype
