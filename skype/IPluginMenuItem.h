#pragma once

#include <string>

namespace skype {

// One of the program's own menu items in Skype, known by the id the program gave it.
class IPluginMenuItem {
public:
    explicit IPluginMenuItem(std::string id) : id_(std::move(id)) {}

    [[nodiscard]] const std::string& id() const { return id_; }

private:
    std::string id_;
};

} // namespace skype
