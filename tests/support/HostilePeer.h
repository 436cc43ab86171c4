#pragma once

#include "tests/support/temp_dir.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace testing_support {

// A peer on 127.0.0.1 that misbehaves on purpose (see hostile_peer.py), for proving that a wait on it
// ends. Started by the constructor, stopped by the destructor.
class HostilePeer {
public:
    enum class behaviour {
        silent,             // accepts and reads, never answers
        endlessHttp,        // a 200 whose body never ends
        smtpStallAfterData, // takes the whole message, never gives its verdict
    };

    explicit HostilePeer(behaviour mode);
    ~HostilePeer();
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    [[nodiscard]] uint16_t port() const { return port_; }
    // "<scheme>://127.0.0.1:<port>/"
    [[nodiscard]] std::string address(const std::string& scheme) const;
    [[nodiscard]] int connections() const;
    // At least one connection came, and the client has hung up every one.
    [[nodiscard]] bool allClosed() const;
    // What arrived on every connection so far, in connection order.
    [[nodiscard]] std::string received() const;

private:
    temp_dir folder_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

} // namespace testing_support
