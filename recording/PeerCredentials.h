#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <optional>
#include <sys/types.h>

namespace recording {

// The local user behind the other end of a loopback TCP connection. TCP carries no peer credentials, so
// the kernel's socket diagnostics are asked for the peer's socket by the connection's exact addresses.
class PeerCredentials {
public:
    // A peer that the kernel does not report (gone already, or not on this host) has no user.
    [[nodiscard]] static PeerCredentials of(boost::asio::ip::tcp::socket& connection);

    [[nodiscard]] std::optional<uid_t> uid() const { return uid_; }
    [[nodiscard]] bool isOwnUser() const;

private:
    explicit PeerCredentials(std::optional<uid_t> uid) : uid_(uid) {}

    std::optional<uid_t> uid_;
};

} // namespace recording
