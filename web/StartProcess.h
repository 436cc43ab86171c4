#pragma once

#include <string>
#include <vector>

namespace web {

// Starts the program (arguments[0] is its path) as an ordinary child and returns at once; the child is
// reaped in the background, never waited for by the caller. False, logged, when it cannot be started.
// The arguments reach the child as they are, with no shell in between.
bool StartProcessIntegrityLevelLow(const std::vector<std::string>& arguments);

} // namespace web
