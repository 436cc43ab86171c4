#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct process_result {
    int exitCode = -1;
    std::string output; // standard output; standard error goes to the test's own
};

// Runs a program (searched on PATH, no shell) to completion and collects its standard output.
[[nodiscard]] process_result runProcess(const std::vector<std::string>& arguments);

} // namespace testing_support
