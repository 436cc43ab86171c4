#include "sim/TcpConnection.h"

#include "runtime/pruntime_error.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace sim {

TcpConnection::TcpConnection(uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (socket_ < 0)
        throw runtime::pruntime_error(
            runtime::formatText("cannot connect to 127.0.0.1:%u: %s", port, std::strerror(errno)));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(socket_);
        throw runtime::pruntime_error(
            runtime::formatText("cannot connect to 127.0.0.1:%u: %s", port, std::strerror(error)));
    }
    // Each chunk leaves as it is written, so the listener sees Skype's piecemeal delivery.
    const int noDelay = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
}

TcpConnection::~TcpConnection() {
    if (socket_ >= 0)
        ::close(socket_);
}

TcpConnection::TcpConnection(TcpConnection&& other) noexcept : socket_(std::exchange(other.socket_, -1)) {}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
    if (this != &other) {
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = std::exchange(other.socket_, -1);
    }
    return *this;
}

bool TcpConnection::sendAll(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

void TcpConnection::shutdown() {
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
}

} // namespace sim
