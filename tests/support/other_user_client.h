#pragma once

#include <cstdint>
#include <ostream>
#include <span>

namespace testing_support {

enum class other_user_outcome {
    closed_by_server, // the server closed or reset the connection
    kept_open,        // still open when the client gave up waiting
    not_connected,
    not_permitted // the test cannot act as another user (not run as root)
};

std::ostream& operator<<(std::ostream& stream, other_user_outcome outcome);

// Connects to 127.0.0.1 at the port as the user "nobody" from a child process, sends the bytes and waits
// for the server to end the connection.
[[nodiscard]] other_user_outcome connectAsOtherUser(uint16_t port, std::span<const uint8_t> bytes);

} // namespace testing_support
