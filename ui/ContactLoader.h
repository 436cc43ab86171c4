#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace ui {

// Downloads the user's contact addresses for the contacts picker; a stop ends the transfer under way and
// gives nothing, any other failure throws. Runs on the picker's download thread.
using ContactLoader = std::function<std::vector<std::string>(const std::stop_token& cancelled)>;

} // namespace ui
