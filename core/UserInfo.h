#pragma once

#include <map>
#include <optional>
#include <string>

namespace core {

// Profile data of a user: property name to value; a property may be known without holding a value.
using UserInfo = std::map<std::string, std::optional<std::string>>;

} // namespace core
