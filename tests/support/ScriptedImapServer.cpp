/*
 * Plays an IMAP server from scripts on a thread of its own. The socket listens before the thread
 * starts, so a client can connect as soon as the constructor returns. serve() takes one client per
 * script, in order, and play() walks the lines: text to send, text to expect, a hang-up or a relay
 * to another port. Received lines, the first mismatch and the count of finished scripts are shared
 * with the test under lock_, and changed_ wakes waitUntilPlayed(). A pipe interrupts the blocking
 * polls when the destructor runs.
 */
#include "tests/support/ScriptedImapServer.h"

#include "tests/support/loopback_address.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace testing_support {
namespace {

// At the start of an expected line this captures the client's tag; in a line to send it is
// replaced by the tag captured last.
constexpr std::string_view anyTag = "{tag}";
constexpr std::string_view anyText = "{*}";
constexpr std::string_view literalMarker = "{literal}";

[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Tries every length for the first "{*}", including zero, and matches the remainder recursively.
// For "A{*}C" and "ABC" the prefix "A" fits, then "C" is compared with "BC" and with "C", which
// matches.
bool globMatch(std::string_view pattern, std::string_view text) {
    const size_t star = pattern.find(anyText);
    if (star == std::string_view::npos)
        return pattern == text;
    // A text shorter than the prefix differs here already, so the loop below starts within the
    // text.
    if (text.substr(0, star) != pattern.substr(0, star))
        return false;
    const std::string_view rest = pattern.substr(star + anyText.size());
    for (size_t at = star; at <= text.size(); ++at) {
        if (globMatch(rest, text.substr(at)))
            return true;
    }
    return false;
}

// The size that a line announces with a trailing "{N}" or "{N+}"; 0 when it announces none.
size_t announcedLiteral(std::string_view line) {
    if (!line.ends_with('}'))
        return 0;
    const size_t open = line.rfind('{');
    if (open == std::string_view::npos)
        return 0;
    // "APPEND Sent {310+}" yields "310+" here and "310" once the plus is gone. Empty braces leave
    // no digits and count as no literal.
    std::string_view digits = line.substr(open + 1, line.size() - open - 2);
    if (digits.ends_with('+'))
        digits.remove_suffix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    return std::stoul(std::string(digits));
}

} // namespace

// One accepted client: buffered reads that give up when the server is being destroyed.
class ScriptedImapServer::connection {
public:
    // Owns the client socket and closes it; the wake descriptor belongs to the server and is only
    // watched.
    connection(int socket, int wake) : socket_(socket), wake_(wake) {}
    ~connection() { ::close(socket_); }
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    // One recv can bring several lines or a part of one. Whatever follows the first line break
    // stays in buffer_ for the next read, be it a line or a literal.
    [[nodiscard]] bool readLine(std::string& line) {
        for (;;) {
            const size_t end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return true;
            }
            if (!fill())
                return false;
        }
    }

    [[nodiscard]] bool readBytes(size_t count, std::string& bytes) {
        while (buffer_.size() < count) {
            if (!fill())
                return false;
        }
        bytes = buffer_.substr(0, count);
        buffer_.erase(0, count);
        return true;
    }

    // Passes everything on to the peer and back until one side or the server goes; what was read ahead
    // goes first.
    void relayTo(int peer) {
        if (!buffer_.empty() && !sendAll(peer, buffer_))
            return;
        buffer_.clear();
        for (;;) {
            pollfd watched[] = {{socket_, POLLIN, 0}, {peer, POLLIN, 0}, {wake_, POLLIN, 0}};
            if (::poll(watched, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (watched[2].revents != 0)
                return;
            // Any event counts, not just readable data: after a hang-up or an error recv in pass()
            // returns 0 or fails, and that ends the relay.
            if ((watched[0].revents != 0 && !pass(socket_, peer)) ||
                (watched[1].revents != 0 && !pass(peer, socket_)))
                return;
        }
    }

    [[nodiscard]] bool send(const std::string& text) { return sendAll(socket_, text); }

private:
    // True means carry on. An interrupted recv moved nothing, but the next poll reports the same
    // data again.
    [[nodiscard]] static bool pass(int from, int to) {
        char chunk[65536];
        const ssize_t got = ::recv(from, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            return true;
        return got > 0 && sendAll(to, std::string(chunk, static_cast<size_t>(got)));
    }

    // send may accept only part of the text, so the loop continues from where it stopped.
    // MSG_NOSIGNAL makes a vanished receiver an error result instead of a SIGPIPE that would end
    // the test process.
    [[nodiscard]] static bool sendAll(int socket, const std::string& text) {
        for (size_t sent = 0; sent < text.size();) {
            const ssize_t put = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            sent += static_cast<size_t>(put);
        }
        return true;
    }

    // True means "look again", not "data arrived": an interrupting signal leaves buffer_
    // unchanged, which is why both readers call this in a loop. False means that the client hung
    // up, an error occurred or the server is going down.
    [[nodiscard]] bool fill() {
        pollfd watched[] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0)
            return errno == EINTR;
        if (watched[1].revents != 0)
            return false;
        char chunk[65536];
        const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            return true;
        if (got <= 0)
            return false;
        buffer_.append(chunk, static_cast<size_t>(got));
        return true;
    }

    int socket_;
    int wake_;
    std::string buffer_;
};

ScriptedImapServer::ScriptedImapServer(script lines)
    : ScriptedImapServer(std::vector<script>{std::move(lines)}) {}

ScriptedImapServer::ScriptedImapServer(std::vector<script> connections) : scripts_(std::move(connections)) {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0)
        throwErrno("pipe2");
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address still has port 0, so the kernel picks one at bind and getsockname reports it for
    // port_.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throwErrno("listening for the scripted IMAP server");
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses the pipe and the listener from its first step.
    thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
}

ScriptedImapServer::~ScriptedImapServer() {
    thread_.request_stop();
    const char wake = 1;
    // Nothing reads this byte, so the pipe stays readable and every later poll on it returns at
    // once as well. The stop request alone would not wake a thread that is blocked in poll.
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &wake, 1);
    // The descriptors below may be closed only after this, as the thread polls them until it ends.
    thread_.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

// A mismatch ends the wait early, since the remaining scripts will not be played then. False
// covers both a mismatch and a timeout; mismatch() is empty in the second case.
bool ScriptedImapServer::waitUntilPlayed(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, timeout,
                      [&] { return !mismatch_.empty() || finishedScripts_ == scripts_.size(); });
    return mismatch_.empty() && finishedScripts_ == scripts_.size();
}

std::vector<std::string> ScriptedImapServer::received() const {
    const std::lock_guard guard(lock_);
    return received_;
}

std::string ScriptedImapServer::mismatch() const {
    const std::lock_guard guard(lock_);
    return mismatch_;
}

void ScriptedImapServer::serve(const std::stop_token& stop) {
    // Clients whose script ended without a hang-up stay connected until the server goes.
    std::vector<std::unique_ptr<connection>> held;
    for (const script& lines : scripts_) {
        const int socket = acceptClient(stop);
        if (socket < 0)
            return;
        auto client = std::make_unique<connection>(socket, wakeRead_);
        // A tag or an announced literal of the previous client must not carry over into this
        // script.
        tag_.clear();
        pendingLiteral_ = 0;
        const outcome played = play(*client, lines);
        // Returning closes this client and the held ones, so a client that is waiting for an
        // answer sees a hang-up instead of blocking.
        if (played == outcome::failed)
            return;
        // After a hang-up the client stays in its local pointer and is closed at the end of this
        // round.
        if (played == outcome::heldOpen)
            held.push_back(std::move(client));
        const std::lock_guard guard(lock_);
        ++finishedScripts_;
        changed_.notify_all();
    }
    // The thread must not return yet, because that would destroy the held connections. An
    // interrupted poll simply starts over.
    pollfd wake{wakeRead_, POLLIN, 0};
    while (!stop.stop_requested() && ::poll(&wake, 1, -1) <= 0) {
    }
}

int ScriptedImapServer::acceptClient(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        pollfd watched[] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // When a signal interrupts poll, both revents keep their initial zero, so the checks below
        // do nothing and the loop polls again.
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            break;
        if (watched[1].revents != 0)
            break;
        if (watched[0].revents != 0)
            return ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    return -1;
}

ScriptedImapServer::outcome ScriptedImapServer::play(connection& client, const script& lines) {
    for (const std::string& line : lines) {
        if (line == "X")
            return outcome::hungUp;
        // The relay lasts until one side goes, so it ends the script and lines after it are not
        // played.
        if (line.starts_with("R: "))
            return relay(client, line.substr(3));
        if (line.starts_with("S: ") || line.starts_with("P: ")) {
            std::string text = line.substr(3);
            // After the client sent "a7 NOOP", the script line "S: {tag} OK done" goes out as "a7
            // OK done" with a line break. Only the first placeholder in a line is filled in.
            if (const size_t at = text.find(anyTag); at != std::string::npos)
                text.replace(at, anyTag.size(), tag_);
            // "P: " adds no line break, so a script can send a line in pieces.
            if (line.front() == 'S')
                text += "\r\n";
            if (!client.send(text)) {
                reportMismatch("the client went away before '" + line + "'");
                return outcome::failed;
            }
        } else if (line.starts_with("C: ")) {
            if (!expect(client, line.substr(3)))
                return outcome::failed;
        } else {
            reportMismatch("not a script line: '" + line + "'");
            return outcome::failed;
        }
    }
    // A script that runs out without "X" leaves the client connected, as if the server had nothing
    // more to say.
    return outcome::heldOpen;
}

bool ScriptedImapServer::expect(connection& client, const std::string& expected) {
    std::string line;
    // Reads exactly as many bytes as the previous line announced, whatever they contain, and then
    // the rest of that command line. After "{310}" the record is "{literal 310 bytes}" plus this
    // rest, which may announce a further literal.
    if (expected == literalMarker) {
        std::string literal;
        if (pendingLiteral_ == 0 || !client.readBytes(pendingLiteral_, literal) || !client.readLine(line)) {
            reportMismatch("no literal arrived");
            return false;
        }
        record("{literal " + std::to_string(literal.size()) + " bytes}" + line);
        pendingLiteral_ = announcedLiteral(line);
        return true;
    }
    if (!client.readLine(line)) {
        reportMismatch("the client sent nothing more where 'C: " + expected + "' was due");
        return false;
    }
    // Recorded before it is compared, so received() also shows the line that did not match.
    record(line);
    std::string_view pattern = expected;
    std::string_view text = line;
    // Takes the first word as the tag and compares only what follows: "{tag} NOOP" against "a7
    // NOOP" compares " NOOP" on both sides and keeps "a7". A line without a space is all tag and
    // leaves an empty text.
    if (pattern.starts_with(anyTag)) {
        const size_t space = text.find(' ');
        tag_ = std::string(text.substr(0, space));
        pattern.remove_prefix(anyTag.size());
        text.remove_prefix(std::min(space, text.size()));
    }
    if (!globMatch(pattern, text)) {
        reportMismatch("expected 'C: " + expected + "' but the client sent '" + line + "'");
        return false;
    }
    // Sets the size for a following "{literal}" line, or clears it when this line announces none.
    pendingLiteral_ = announcedLiteral(line);
    return true;
}

ScriptedImapServer::outcome ScriptedImapServer::relay(connection& client, const std::string& port) {
    const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopbackAddress(static_cast<uint16_t>(std::stoul(port)));
    if (peer < 0 || ::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (peer >= 0)
            ::close(peer);
        reportMismatch("cannot relay to port " + port);
        return outcome::failed;
    }
    // Blocks until the client, the peer or the server goes. Each of these counts as a hang-up, so
    // the script is finished and the client gets closed.
    client.relayTo(peer);
    ::close(peer);
    return outcome::hungUp;
}

void ScriptedImapServer::record(std::string line) {
    const std::lock_guard guard(lock_);
    received_.push_back(std::move(line));
}

void ScriptedImapServer::reportMismatch(std::string what) {
    const std::lock_guard guard(lock_);
    // The first report is kept, as it names the point where client and script parted.
    if (mismatch_.empty())
        mismatch_ = std::move(what);
    changed_.notify_all();
}

} // namespace testing_support
