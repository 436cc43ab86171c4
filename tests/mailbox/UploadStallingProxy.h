#pragma once

#include "tests/support/loopback_address.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace mailbox_testing {

// A relay on 127.0.0.1 in front of a real server that cuts the exchange once the client has sent more
// than a number of bytes. By default it stops taking the client's data, well below the size of an upload:
// the upload stays under way, with the client waiting to write, until the client gives up. Holding the
// answers instead lets the upload finish at the server while the client never hears the outcome. Counting
// bytes instead of reading commands works through TLS as well. Serves one connection at a time; a new one
// replaces the old. Whichever way it cut, a server that hangs up takes the client's connection with it.
class UploadStallingProxy {
public:
    enum class cut { upload, answers };

    UploadStallingProxy(uint16_t serverPort, size_t passedBytes, cut what = cut::upload)
        : serverPort_(serverPort), passedBytes_(passedBytes), cut_(what) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = testing_support::loopbackAddress(0);
        socklen_t length = sizeof address;
        int wake[2];
        // A small window, taken over by accepted connections, holds back little of a stalled upload.
        const int window = 64 * 1024;
        if (listener_ < 0 || ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &window, sizeof window) != 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::pipe2(wake, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot set up the proxy");
        port_ = ntohs(address.sin_port);
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
        thread_ = std::thread([this] { serve(); });
    }
    ~UploadStallingProxy() {
        (void)::write(wakeWrite_, "x", 1);
        thread_.join();
        closePair();
        for (int fd : {listener_, wakeRead_, wakeWrite_})
            ::close(fd);
    }
    UploadStallingProxy(const UploadStallingProxy&) = delete;
    UploadStallingProxy& operator=(const UploadStallingProxy&) = delete;

    [[nodiscard]] uint16_t port() const { return port_; }
    // Whether the client has sent enough and the exchange is cut.
    [[nodiscard]] bool stalled() const { return stalled_.load(); }
    // Moves the cut to this many bytes after what the client has sent so far.
    void cutAfter(size_t moreBytes) { passedBytes_ = fromClient_.load() + moreBytes; }
    // From the next connection on, everything passes.
    void passAll() { passedBytes_ = std::numeric_limits<size_t>::max(); }

private:
    void serve() {
        for (;;) {
            const short clientEvents = client_ >= 0 && !uploadStalled() ? POLLIN : 0;
            pollfd watched[] = {{wakeRead_, POLLIN, 0},
                                {listener_, POLLIN, 0},
                                {client_, clientEvents, 0},
                                {server_, POLLIN, 0}};
            if (::poll(watched, 4, -1) < 0 && errno != EINTR)
                return;
            if (watched[0].revents != 0)
                return;
            if (watched[1].revents != 0)
                acceptClient();
            else if (watched[2].revents != 0 && (uploadStalled() || !relay(client_, server_, true)))
                closePair();
            else if (watched[3].revents != 0 && !relay(server_, client_, false))
                closePair();
        }
    }

    void acceptClient() {
        closePair();
        stalled_ = false;
        fromClient_ = 0;
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        server_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = testing_support::loopbackAddress(serverPort_);
        if (::connect(server_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            closePair();
    }

    [[nodiscard]] bool uploadStalled() const { return cut_ == cut::upload && stalled_.load(); }

    // Passes on what one side sent (held answers are dropped); false when that side is gone.
    bool relay(int from, int to, bool fromClient) {
        char buffer[16384];
        const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        if (fromClient && (fromClient_ += static_cast<size_t>(got)) > passedBytes_.load())
            stalled_ = true;
        if (!fromClient && stalled_.load() && cut_ == cut::answers)
            return true;
        return ::send(to, buffer, static_cast<size_t>(got), MSG_NOSIGNAL) == got;
    }

    void closePair() {
        for (int* fd : {&client_, &server_}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    uint16_t serverPort_;
    std::atomic<size_t> passedBytes_;
    cut cut_;
    std::atomic<size_t> fromClient_ = 0;
    uint16_t port_ = 0;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int client_ = -1;
    int server_ = -1;
    std::atomic<bool> stalled_ = false;
    std::thread thread_;
};

} // namespace mailbox_testing
