#pragma once

#include <cstdint>
#include <string>

namespace core {

enum class StatusCode : int32_t {
    LoggedOut = 0,          // logged out or not started
    LoggedIn = 1,           // working
    CommunicationError = 2, // communication, start or stop failure
    LoginError = 3,         // login rejected
    LoggingIn = 4           // operation in progress
};

// What a component reports about itself: a code and a text for the user.
struct ComponentStatus {
    StatusCode code = StatusCode::LoggedOut;
    std::string text;

    bool operator==(const ComponentStatus&) const = default;
};

} // namespace core
