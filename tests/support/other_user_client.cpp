/*
 * Forks a child that changes to the user nobody, connects, sends the bytes and waits for the
 * connection to end. The child reports only through its exit status: runClient ends with one of
 * the codes below and connectAsOtherUser turns it back into an outcome. The user is looked up
 * before the fork, as the child must not allocate.
 */
#include "tests/support/other_user_client.h"

#include "tests/support/loopback_address.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

constexpr int closedCode = 0;
constexpr int keptOpenCode = 1;
constexpr int notConnectedCode = 2;
constexpr int notPermittedCode = 3;

// The user id goes last, since changing the groups needs the rights it gives up. Real, effective
// and saved ids are all set, which leaves no way back.
[[nodiscard]] bool becomeUser(uid_t uid, gid_t gid) {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would end the child
// without its code. After a partial send of 4 bytes out of 10 the loop goes on with the last 6.
[[nodiscard]] bool sendAll(int socket, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes = bytes.subspan(static_cast<size_t>(count));
    }
    return true;
}

// Runs in the forked child of a threaded process: system calls only, no allocation.
[[noreturn]] void runClient(uint16_t port, std::span<const uint8_t> bytes, uid_t uid, gid_t gid) {
    // _exit skips the exit handlers and stream buffers inherited from the test program.
    if (!becomeUser(uid, gid))
        ::_exit(notPermittedCode);
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopbackAddress(port);
    if (socket < 0 || ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ::_exit(notConnectedCode);
    // A server that closes at once may reset the connection before everything is sent.
    if (!sendAll(socket, bytes))
        ::_exit(closedCode);
    // The failure deadline of a test that expects the server to close the connection.
    const timeval deadline{.tv_sec = 10, .tv_usec = 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &deadline, sizeof deadline);
    // Received bytes are dropped, and each one starts the ten seconds anew. An orderly close (0)
    // and a reset both count as closed; EAGAIN means the time passed in silence.
    for (;;) {
        char byte = 0;
        const ssize_t count = ::recv(socket, &byte, 1, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            ::_exit(closedCode);
        if (count < 0)
            ::_exit(keptOpenCode);
    }
}

} // namespace

std::ostream& operator<<(std::ostream& stream, other_user_outcome outcome) {
    switch (outcome) {
    case other_user_outcome::closed_by_server:
        return stream << "closed by the server";
    case other_user_outcome::kept_open:
        return stream << "kept open";
    case other_user_outcome::not_connected:
        return stream << "not connected";
    case other_user_outcome::not_permitted:
        return stream << "not permitted";
    }
    return stream << "unknown";
}

other_user_outcome connectAsOtherUser(uint16_t port, std::span<const uint8_t> bytes) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        throw std::runtime_error("no user nobody");
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        runClient(port, bytes, uid, gid);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code; its -1 falls to the default, together with
    // notConnectedCode.
    switch (WIFEXITED(status) ? WEXITSTATUS(status) : -1) {
    case closedCode:
        return other_user_outcome::closed_by_server;
    case keptOpenCode:
        return other_user_outcome::kept_open;
    case notPermittedCode:
        return other_user_outcome::not_permitted;
    default:
        return other_user_outcome::not_connected;
    }
}

} // namespace testing_support
