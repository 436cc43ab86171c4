#pragma once

#include "tests/support/temp_dir.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace testing_support {

// A private session bus for one test: its own dbus-daemon on a unix socket in a throwaway folder,
// published through DBUS_SESSION_BUS_ADDRESS so that the code under test connects to it. The previous
// address is restored and the daemon killed and reaped on destruction, also when the test failed.
class DBusSession {
public:
    DBusSession();
    ~DBusSession();
    DBusSession(const DBusSession&) = delete;
    DBusSession& operator=(const DBusSession&) = delete;

    [[nodiscard]] const std::string& address() const { return address_; }

private:
    void writeConfig() const;

    temp_dir folder_;
    pid_t daemon_ = -1;
    std::string address_;
    std::optional<std::string> previousAddress_;
};

} // namespace testing_support
