#include "core/FatalError.h"

#include "runtime/log.h"

#include <cstdio>
#include <cstdlib>

namespace core {

void fatalError(const std::string& message) {
    runtime::logError("fatalError() '%s'", message.c_str());
    // The log file is flushed line by line; standard output is not.
    std::fflush(nullptr);
    std::_Exit(1);
}

void unexpectedHandler() {
    runtime::logError("unexpectedHandler() terminating the application...");
    fatalError("unexpected exception");
}

} // namespace core
