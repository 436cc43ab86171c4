#include "mailbox/SocketStream.h"

#include "mailbox/CancelSignal.h"
#include "mailbox/TlsSession.h"
#include "runtime/pruntime_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mailbox {

SocketStream::SocketStream(stream_control& control)
    : control_(control), nextHeartbeat_(clock::now() + control.heartbeatInterval) {}

SocketStream::~SocketStream() {
    close();
}

std::unique_ptr<SocketStream> SocketStream::open(const imap_endpoint& endpoint, stream_control& control) {
    std::unique_ptr<SocketStream> stream(new SocketStream(control));
    const auto deadline = clock::now() + control.connectTimeout;
    stream->connectTcp(endpoint, deadline);
    if (endpoint.tls)
        stream->startTls(endpoint, deadline);
    stream->firstDataDeadline_ = deadline;
    return stream;
}

void SocketStream::upgradeToTls(const imap_endpoint& endpoint) {
    if (tls_ || socket_ < 0 || broken_)
        throw runtime::pruntime_error("TLS cannot start on this connection");
    startTls(endpoint, clock::now() + control_.connectTimeout);
}

void SocketStream::connectTcp(const imap_endpoint& endpoint, clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int resolved =
        ::getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found);
    if (resolved != 0)
        throw runtime::pruntime_error(runtime::formatText("Cannot resolve the host name '%s': %s",
                                                          endpoint.host.c_str(), ::gai_strerror(resolved)));
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        if (tryAddress(*address, deadline))
            return;
    }
    close();
    throw runtime::pruntime_error("The socket is not ready for writing: " + control_.failure);
}

bool SocketStream::tryAddress(const addrinfo& address, clock::time_point deadline) {
    close();
    socket_ =
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (socket_ < 0) {
        control_.failure = std::strerror(errno);
        return false;
    }
    // IMAP is a dialogue of short lines; Nagle would hold a line back until the previous one is acknowledged.
    const int noDelay = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    if (::connect(socket_, address.ai_addr, address.ai_addrlen) == 0)
        return true;
    if (errno != EINPROGRESS) {
        control_.failure = std::strerror(errno);
        return false;
    }
    const wait_outcome outcome = waitFor(POLLOUT, deadline);
    if (outcome == wait_outcome::stopped)
        throw runtime::pruntime_error(control_.failure);
    if (outcome != wait_outcome::ready)
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error == 0)
        return true;
    control_.failure = std::strerror(error);
    return false;
}

void SocketStream::startTls(const imap_endpoint& endpoint, clock::time_point deadline) {
    tls_ = std::make_unique<TlsSession>(socket_, endpoint.host, endpoint.caFile);
    for (;;) {
        const tls_result result = tls_->handshake();
        if (result.status == tls_status::done)
            return;
        if (result.status == tls_status::failed)
            throw runtime::pruntime_error(tls_->failure());
        if (result.status == tls_status::closed)
            throw runtime::pruntime_error("The server closed the connection during the TLS handshake");
        const wait_outcome outcome =
            waitFor(result.status == tls_status::wantRead ? POLLIN : POLLOUT, deadline);
        if (outcome != wait_outcome::ready)
            throw runtime::pruntime_error("TLS handshake failed: " + control_.failure);
    }
}

ssize_t SocketStream::read(void* buffer, size_t size) {
    if (broken_)
        return -1;
    const auto deadline = firstDataDeadline_ ? *firstDataDeadline_ : clock::now() + control_.responseTimeout;
    const ssize_t got =
        tls_ ? runTls([&] { return tls_->read(buffer, size); }, deadline) : readPlain(buffer, size, deadline);
    if (got > 0)
        firstDataDeadline_.reset();
    // The end of the data is final: libetpan, missing the rest of a literal, would read on for ever.
    broken_ = got <= 0;
    return got;
}

ssize_t SocketStream::write(const void* data, size_t size) {
    if (broken_)
        return -1;
    if (size == 0)
        return 0;
    const auto deadline = clock::now() + control_.responseTimeout;
    const ssize_t put =
        tls_ ? runTls([&] { return tls_->write(data, size); }, deadline) : writePlain(data, size, deadline);
    broken_ = put < 0;
    return put;
}

ssize_t SocketStream::readPlain(void* buffer, size_t size, clock::time_point deadline) {
    for (;;) {
        if (!stillWanted())
            return -1;
        const ssize_t got = ::recv(socket_, buffer, size, 0);
        if (got > 0)
            return got;
        if (got == 0) {
            control_.failure = "The server closed the connection";
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return fail(std::strerror(errno));
        if (waitFor(POLLIN, deadline) != wait_outcome::ready)
            return -1;
    }
}

ssize_t SocketStream::writePlain(const void* data, size_t size, clock::time_point deadline) {
    for (;;) {
        if (!stillWanted())
            return -1;
        const ssize_t put = ::send(socket_, data, size, MSG_NOSIGNAL);
        if (put >= 0)
            return put;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return fail(std::strerror(errno));
        if (waitFor(POLLOUT, deadline) != wait_outcome::ready)
            return -1;
    }
}

ssize_t SocketStream::runTls(const std::function<tls_result()>& step, clock::time_point deadline) {
    for (;;) {
        if (!stillWanted())
            return -1;
        const tls_result result = step();
        switch (result.status) {
        case tls_status::done:
            return static_cast<ssize_t>(result.bytes);
        case tls_status::closed:
            control_.failure = "The server closed the connection";
            return 0;
        case tls_status::failed:
            return fail(tls_->failure());
        case tls_status::wantRead:
        case tls_status::wantWrite:
            break;
        }
        if (waitFor(result.status == tls_status::wantRead ? POLLIN : POLLOUT, deadline) !=
            wait_outcome::ready)
            return -1;
    }
}

void SocketStream::close() {
    if (tls_) {
        tls_->shutdown();
        tls_.reset();
    }
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

bool SocketStream::stillWanted() {
    if (control_.cancel.raised()) {
        control_.failure = "The operation was cancelled";
        return false;
    }
    const auto now = clock::now();
    if (now < nextHeartbeat_)
        return true;
    nextHeartbeat_ = now + control_.heartbeatInterval;
    if (!control_.heartbeat || control_.heartbeat())
        return true;
    control_.failure = "The operation was aborted by its progress callback";
    return false;
}

SocketStream::wait_outcome SocketStream::waitFor(short events, clock::time_point deadline) {
    for (;;) {
        if (!stillWanted())
            return wait_outcome::stopped;
        const auto now = clock::now();
        if (now >= deadline) {
            control_.failure = "Timed out waiting for the server";
            return wait_outcome::timedOut;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(std::min(deadline, nextHeartbeat_) - now);
        pollfd watched[] = {{socket_, events, 0}, {control_.cancel.fd(), POLLIN, 0}};
        const int polled = ::poll(watched, 2, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR) {
            control_.failure = std::strerror(errno);
            return wait_outcome::failed;
        }
        // Errors and hang-ups count as ready: the next read or write reports them.
        if (polled > 0 && watched[0].revents != 0)
            return wait_outcome::ready;
    }
}

ssize_t SocketStream::fail(std::string reason) {
    control_.failure = std::move(reason);
    return -1;
}

} // namespace mailbox
