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
        while (!target && waitReadable(socket_, stop))
            target = answerConnection(stop, page);
    }
    close();
    return target;
}

std::optional<std::string> LoopbackListener::answerConnection(std::stop_token stop, const std::string& page) {
    const int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return std::nullopt;
    std::optional<std::string> target = readRequestLine(connection, stop);
    if (target)
        sendAll(connection, pageResponse(page));
    ::close(connection);
    return target;
}

bool LoopbackListener::waitReadable(int descriptor, std::stop_token stop) const {
    pollfd watched[] = {{descriptor, POLLIN, 0}, {wakeUp_, POLLIN, 0}};
    while (!stop.stop_requested()) {
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return false;
        if (watched[0].revents != 0)
            return true;
    }
    return false;
}

// The target of the request line "GET <target> HTTP/1.1"; nothing for a connection that sends none.
std::optional<std::string> LoopbackListener::readRequestLine(int connection, std::stop_token stop) const {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n") == std::string::npos && head.size() < maxRequestHead &&
           waitReadable(connection, stop)) {
        const ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            return std::nullopt;
        head.append(buffer, static_cast<size_t>(received));
    }
    const size_t lineEnd = head.find("\r\n");
    const size_t targetStart = head.find(' ');
    if (lineEnd == std::string::npos || targetStart == std::string::npos || targetStart > lineEnd)
        return std::nullopt;
    const size_t targetEnd = head.find(' ', targetStart + 1);
    return head.substr(targetStart + 1, std::min(targetEnd, lineEnd) - targetStart - 1);
}

void LoopbackListener::close() {
    for (int* descriptor : {&socket_, &wakeUp_})
        if (*descriptor >= 0) {
            ::close(*descriptor);
            *descriptor = -1;
        }
}

} // namespace web
