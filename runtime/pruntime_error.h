#pragma once

#include <stdexcept>
#include <string>

namespace runtime {

// The framework's failure type: an English message, caught at each worker's boundary.
class pruntime_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Formats a printf-style message; used to fill the failure texts that carry a value.
[[nodiscard]] std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace runtime
