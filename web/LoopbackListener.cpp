#include "web/LoopbackListener.h"

#include "runtime/pruntime_error.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stop_token>
#include <vector>

namespace web {
namespace {

// Enough for a request line with an authorisation code; a longer head is no answer of the provider.
constexpr size_t maxRequestHead = 16 * 1024;
// Browsers open several connections at once; a full queue would hold each further one back a second.
constexpr int listenBacklog = 64;

void sendAll(int connection, const std::string& text) {
    for (size_t sent = 0; sent < text.size();) {
        const ssize_t written = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return;
        sent += static_cast<size_t>(written);
    }
}

struct request_line {
    std::string method;
    std::string target;
};

// The method and target of the request line "GET <target> HTTP/1.1", once the line is complete.
std::optional<request_line> requestLine(const std::string& head) {
    const size_t lineEnd = head.find("\r\n");
    const size_t targetStart = head.find(' ');
    if (lineEnd == std::string::npos || targetStart == std::string::npos || targetStart > lineEnd)
        return std::nullopt;
    const size_t targetEnd = head.find(' ', targetStart + 1);
    return request_line{head.substr(0, targetStart),
                        head.substr(targetStart + 1, std::min(targetEnd, lineEnd) - targetStart - 1)};
}

std::string response(const std::string& status, const std::string& page) {
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(page.size()) +
           "\r\nConnection: close\r\n\r\n" + page;
}

// Running out of descriptors or memory passes; the pending connection stays queued meanwhile.
bool isShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

int pollTimeout(LoopbackListener::clock::time_point until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - LoopbackListener::clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

} // namespace

LoopbackListener::LoopbackListener() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    wakeUp_ = ::eventfd(0, EFD_CLOEXEC);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || wakeUp_ < 0 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, listenBacklog) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const std::string reason = std::strerror(errno);
        close();
        throw runtime::pruntime_error("cannot listen on 127.0.0.1: " + reason);
    }
    port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
    close();
}

std::optional<std::string> LoopbackListener::takeRequest(std::stop_token stop, clock::time_point deadline,
                                                         const target_check& isAwaited,
                                                         const std::string& page) {
    std::optional<std::string> target;
    {
        const std::stop_callback wake(stop, [this] {
            const uint64_t one = 1;
            (void)!::write(wakeUp_, &one, sizeof one);
        });
        // Browsers open connections ahead of need: a silent one must not hold up the redirect on another.
        std::vector<connection> connections;
        while (!target && !stop.stop_requested() && clock::now() < deadline &&
               waitForTraffic(connections, deadline))
            target = serveReadable(connections, isAwaited, page);
        for (const connection& open : connections)
            ::close(open.descriptor);
    }
    close();
    return target;
}

bool LoopbackListener::waitForTraffic(std::vector<connection>& connections, clock::time_point deadline) {
    const bool accepting = clock::now() >= acceptPausedUntil_;
    std::vector<pollfd> watched{{wakeUp_, POLLIN, 0}, {accepting ? socket_ : -1, POLLIN, 0}};
    for (connection& open : connections)
        watched.push_back({open.descriptor, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), pollTimeout(accepting ? deadline : acceptPausedUntil_)) < 0)
        return errno == EINTR;
    for (size_t i = 0; i < connections.size(); ++i)
        connections[i].readable = watched[i + 2].revents != 0;
    if (watched[1].revents != 0)
        accept(connections);
    return true;
}

void LoopbackListener::accept(std::vector<connection>& connections) {
    if (connections.size() >= maxConnections) {
        ::close(connections.front().descriptor);
        connections.erase(connections.begin());
    }
    const int accepted = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted >= 0)
        connections.push_back({accepted, {}, false});
    else if (isShortage(errno))
        acceptPausedUntil_ = clock::now() + acceptPause;
}

// The target of the first awaited request, answered with the page; any other request is refused, and
// connections that ended or sent too much without a request line are dropped.
std::optional<std::string> LoopbackListener::serveReadable(std::vector<connection>& connections,
                                                           const target_check& isAwaited,
                                                           const std::string& page) const {
    for (auto open = connections.begin(); open != connections.end();) {
        if (!open->readable) {
            ++open;
            continue;
        }
        char buffer[1024];
        const ssize_t received = ::recv(open->descriptor, buffer, sizeof buffer, 0);
        if (received > 0)
            open->head.append(buffer, static_cast<size_t>(received));
        const auto line = requestLine(open->head);
        if (line && line->method == "GET" && isAwaited(line->target)) {
            sendAll(open->descriptor, response("200 OK", page));
            return line->target;
        }
        if (line)
            sendAll(open->descriptor, response("400 Bad Request", "<!DOCTYPE html><p>Bad request</p>"));
        else if (received > 0 && open->head.size() < maxRequestHead) {
            ++open;
            continue;
        }
        ::close(open->descriptor);
        open = connections.erase(open);
    }
    return std::nullopt;
}

void LoopbackListener::close() {
    for (int* descriptor : {&socket_, &wakeUp_})
        if (*descriptor >= 0) {
            ::close(*descriptor);
            *descriptor = -1;
        }
}

} // namespace web
