#include "plugin/LoggedCall.h"

#include "runtime/log.h"

#include <exception>

namespace skype {

void callLoggingErrors(const char* operation, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        runtime::logError("%s() exception: %s", operation, error.what());
    } catch (...) {
        runtime::logError("%s() unknown exception", operation);
    }
}

} // namespace skype
