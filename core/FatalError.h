#pragma once

#include <string>

namespace core {

// Ends the process at once with exit code 1 after logging the message; nothing is cleaned up and no
// queue is drained. Callable from any thread; used where a worker cannot carry on safely.
[[noreturn]] void fatalError(const std::string& message);

// The handler for exceptions that escape a worker's run body.
[[noreturn]] void unexpectedHandler();

} // namespace core
