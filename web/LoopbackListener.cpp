#include "web/LoopbackListener.h"

#include "runtime/pruntime_error.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stop_token>
#include <vector>

namespace web {
namespace {

// Enough for a request line with an authorisation code; a longer head is no answer of the provider.
constexpr size_t maxRequestHead = 16 * 1024;

void sendAll(int connection, const std::string& text) {
    for (size_t sent = 0; sent < text.size();) {
        const ssize_t written = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return;
        sent += static_cast<size_t>(written);
    }
}

// The target of the request line "GET <target> HTTP/1.1", once the line is complete.
std::optional<std::string> requestTarget(const std::string& head) {
    const size_t lineEnd = head.find("\r\n");
    const size_t targetStart = head.find(' ');
    if (lineEnd == std::string::npos || targetStart == std::string::npos || targetStart > lineEnd)
        return std::nullopt;
    const size_t targetEnd = head.find(' ', targetStart + 1);
    return head.substr(targetStart + 1, std::min(targetEnd, lineEnd) - targetStart - 1);
}

std::string pageResponse(const std::string& page) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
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
        ::listen(socket_, 1) != 0 ||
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

std::optional<std::string> LoopbackListener::takeRequest(std::stop_token stop, const std::string& page) {
    std::optional<std::string> target;
    {
        const std::stop_callback wake(stop, [this] {
            const uint64_t one = 1;
            (void)!::write(wakeUp_, &one, sizeof one);
        });
        // Browsers open connections ahead of need: a silent one must not hold up the redirect on another.
        std::vector<connection> connections;
        while (!target && !stop.stop_requested() && waitForTraffic(connections))
            target = serveReadable(connections, page);
        for (const connection& open : connections)
            ::close(open.descriptor);
    }
    close();
    return target;
}

bool LoopbackListener::waitForTraffic(std::vector<connection>& connections) const {
    std::vector<pollfd> watched{{socket_, POLLIN, 0}, {wakeUp_, POLLIN, 0}};
    for (connection& open : connections)
        watched.push_back({open.descriptor, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), -1) < 0)
        return errno == EINTR;
    for (size_t i = 0; i < connections.size(); ++i)
        connections[i].readable = watched[i + 2].revents != 0;
    if (watched[0].revents != 0)
        if (const int accepted = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC); accepted >= 0)
            connections.push_back({accepted, {}, false});
    return true;
}

// The target of the first complete request line, answered with the page; connections that ended or sent
// too much without one are dropped.
std::optional<std::string> LoopbackListener::serveReadable(std::vector<connection>& connections,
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
        if (auto target = requestTarget(open->head)) {
            sendAll(open->descriptor, pageResponse(page));
            return target;
        }
        if (received > 0 && open->head.size() < maxRequestHead) {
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
