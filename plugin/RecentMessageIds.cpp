#include "plugin/RecentMessageIds.h"

#include <algorithm>

namespace skype {

bool RecentMessageIds::add(int32_t id) {
    if (std::find(ids_.begin(), ids_.end(), id) != ids_.end())
        return false;
    ids_.push_back(id);
    if (ids_.size() > capacity)
        ids_.pop_front();
    return true;
}

} // namespace skype
