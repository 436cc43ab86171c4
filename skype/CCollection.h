#pragma once

#include "runtime/pruntime_error.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace skype {

// Shared objects of the Skype object model in the order Skype listed them, indexed from 1 to count().
template <class Item> class CCollection {
public:
    void add(std::shared_ptr<Item> item) { items_.push_back(std::move(item)); }

    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(items_.size()); }
    [[nodiscard]] const std::shared_ptr<Item>& item(int32_t index) const {
        if (index < 1 || index > count())
            throw runtime::pruntime_error(runtime::formatText("collection index out of range: %d", index));
        return items_[static_cast<std::size_t>(index - 1)];
    }

    [[nodiscard]] auto begin() const { return items_.begin(); }
    [[nodiscard]] auto end() const { return items_.end(); }

private:
    std::vector<std::shared_ptr<Item>> items_;
};

} // namespace skype
