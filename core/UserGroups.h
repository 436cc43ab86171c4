#pragma once

#include <string>
#include <vector>

namespace core {

// The names of the contact groups a user belongs to.
using UserGroups = std::vector<std::string>;

} // namespace core
