#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// Downloads the user's contact addresses for the contacts picker; checks the flag between pages and
// throws on failure. Runs on the picker's download thread.
using ContactLoader = std::function<std::vector<std::string>(const std::atomic<bool>& cancelled)>;

} // namespace ui
