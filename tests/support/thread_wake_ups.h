#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace testing_support {

// How often a thread of this process went to sleep and was woken since it started (the kernel's count of
// its voluntary context switches).
inline long wakeUpsOf(int64_t threadId) {
    std::ifstream status("/proc/self/task/" + std::to_string(threadId) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("voluntary_ctxt_switches:"))
            return std::stol(line.substr(line.find(':') + 1));
    ADD_FAILURE() << "no such thread: " << threadId;
    return 0;
}

} // namespace testing_support
