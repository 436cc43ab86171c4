#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

// The first line a program (searched on PATH, no shell) writes to its standard output, without the line
// end; nothing when it cannot be started or has written no full line when it ends or the limit passes. A
// program that is still running then is killed with everything it started, so that a helper hanging on a
// silent peer holds nobody up. A line is read up to 4 KB.
[[nodiscard]] std::optional<std::string> firstLineOf(const std::vector<std::string>& arguments,
                                                     std::chrono::milliseconds limit);

} // namespace runtime
