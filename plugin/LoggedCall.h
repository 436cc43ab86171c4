#pragma once

#include <functional>

namespace skype {

// Runs the work and logs what it throws as "<operation>() exception: <text>" or "<operation>() unknown
// exception", so that one failed job leaves the Skype worker running.
void callLoggingErrors(const char* operation, const std::function<void()>& work);

} // namespace skype
