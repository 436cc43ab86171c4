#pragma once

#include <cstdint>
#include <span>

namespace sim {

// A TCP connection to a port on 127.0.0.1, as Skype opens one to deliver call audio. Move-only; closes
// on destruction.
class TcpConnection {
public:
    // Throws pruntime_error "cannot connect to 127.0.0.1:<port>: <reason>".
    explicit TcpConnection(uint16_t port);
    ~TcpConnection();
    TcpConnection(TcpConnection&& other) noexcept;
    TcpConnection& operator=(TcpConnection&& other) noexcept;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // False when the listener closed the connection or it was shut down.
    [[nodiscard]] bool sendAll(std::span<const uint8_t> bytes);
    // Ends both directions; a sendAll blocked on another thread returns at once. Safe from any thread.
    void shutdown();

private:
    int socket_ = -1;
};

} // namespace sim
