#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A program running beside the test (searched on PATH, no shell, output to the test's own), killed and
// reaped when it goes.
class child_process {
public:
    explicit child_process(const std::vector<std::string>& arguments);
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    // Sends the signal and waits until the program has ended.
    void kill(int signal);

private:
    pid_t pid_ = 0;
};

} // namespace testing_support
