#pragma once

#include "mailbox/ImapEndpoint.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

struct addrinfo;

namespace mailbox {

class CancelSignal;
class TlsSession;
struct tls_result;

// What the owner of a stream shares with it; it outlives the stream.
struct stream_control {
    CancelSignal& cancel;
    std::function<bool()> heartbeat; // asked at every heartbeat of a long wait; false aborts the operation
    std::chrono::milliseconds heartbeatInterval;
    std::chrono::milliseconds connectTimeout;  // for the connection, the TLS handshake and the first data
    std::chrono::milliseconds responseTimeout; // the longest silence of the server after that
    std::string failure;                       // why the last read or write failed
};

// A client connection on a non-blocking socket, in the clear or through TLS. Every wait also watches the
// cancel signal, calls the heartbeat and gives up after its time-out, so no read or write blocks for
// longer than the owner allows.
class SocketStream {
public:
    // Throws pruntime_error with the reason when the connection cannot be made.
    [[nodiscard]] static std::unique_ptr<SocketStream> open(const imap_endpoint& endpoint,
                                                            stream_control& control);
    ~SocketStream();
    SocketStream(const SocketStream&) = delete;
    SocketStream& operator=(const SocketStream&) = delete;

    // Switches a connection in the clear to TLS in place, as STARTTLS asks, verified like a connection
    // that starts with TLS; within the connect time-out. Throws pruntime_error with the reason.
    void upgradeToTls(const imap_endpoint& endpoint);

    // Like read(2) and write(2): -1 on failure with the reason in the control's failure text, 0 at the end
    // (and -1 for any read after it).
    [[nodiscard]] ssize_t read(void* buffer, size_t size);
    [[nodiscard]] ssize_t write(const void* data, size_t size);
    void close();
    [[nodiscard]] int fd() const { return socket_; }

private:
    using clock = std::chrono::steady_clock;

    enum class wait_outcome { ready, timedOut, stopped, failed };

    explicit SocketStream(stream_control& control);

    void connectTcp(const imap_endpoint& endpoint, clock::time_point deadline);
    [[nodiscard]] bool tryAddress(const addrinfo& address, clock::time_point deadline);
    void startTls(const imap_endpoint& endpoint, clock::time_point deadline);
    [[nodiscard]] ssize_t readPlain(void* buffer, size_t size, clock::time_point deadline);
    [[nodiscard]] ssize_t writePlain(const void* data, size_t size, clock::time_point deadline);
    [[nodiscard]] ssize_t runTls(const std::function<tls_result()>& step, clock::time_point deadline);
    [[nodiscard]] bool stillWanted();
    [[nodiscard]] wait_outcome waitFor(short events, clock::time_point deadline);
    [[nodiscard]] ssize_t fail(std::string reason);

    int socket_ = -1;
    stream_control& control_;
    std::unique_ptr<TlsSession> tls_;
    clock::time_point nextHeartbeat_;
    // The server's greeting must come within the connect time-out, later answers within the response
    // time-out.
    std::optional<clock::time_point> firstDataDeadline_;
    // After a failed read or write, or the end of the data, the session is out of step: everything after
    // fails as well, at once.
    bool broken_ = false;
};

} // namespace mailbox
