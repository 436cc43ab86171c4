#include "mailbox/ImapClient.h"
#include "mailbox/MessageIdIndex.h"
#include "runtime/pruntime_error.h"

#include "fuzz/fuzz_support.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The input, in the form of the scripted test server's exchanges:
//   login select append noop         the first line: the client's operations after connecting, in order
//   * OK [CAPABILITY IMAP4rev1] ready the server's greeting
//   -                                a line of its own ends one turn of the server
//   {tag} OK LOGIN completed         the turn sent after the client's next line; {tag} is that line's tag
// Each line goes out with CRLF. A turn is also sent when the client says nothing for a moment, so an
// input that leaves the client waiting costs little; after the last turn the server stops sending.

namespace {

using std::chrono::milliseconds;

constexpr std::string_view tagMark = "{tag}";

struct exchange {
    std::vector<std::string> operations;
    std::vector<std::string> turns;
};

[[nodiscard]] exchange exchangeOf(std::string_view input) {
    exchange parsed;
    const size_t firstEnd = std::min(input.find('\n'), input.size());
    std::istringstream words{std::string(input.substr(0, firstEnd))};
    for (std::string word; words >> word && parsed.operations.size() < 16;)
        parsed.operations.push_back(word);
    input.remove_prefix(std::min(firstEnd + 1, input.size()));

    std::string turn;
    while (!input.empty()) {
        const size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (line == "-") {
            parsed.turns.push_back(std::move(turn));
            turn.clear();
            continue;
        }
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        turn.append(line).append("\r\n");
    }
    if (!turn.empty())
        parsed.turns.push_back(std::move(turn));
    return parsed;
}

// One connection of the in-process server: plays the turns, reading the client's lines in between.
class turn_player {
public:
    turn_player(int socket, std::vector<std::string> turns) : socket_(socket), turns_(std::move(turns)) {}

    void play() {
        for (const auto& turn : turns_) {
            if (!send(withTag(turn)) || !awaitLine())
                break;
        }
        ::shutdown(socket_, SHUT_WR);
        while (awaitLine()) {
        }
    }

private:
    [[nodiscard]] std::string withTag(std::string text) const {
        for (size_t at = text.find(tagMark); at != std::string::npos;
             at = text.find(tagMark, at + tag_.size()))
            text.replace(at, tagMark.size(), tag_);
        return text;
    }

    [[nodiscard]] bool send(const std::string& text) const {
        for (size_t sent = 0; sent < text.size();) {
            const ssize_t done = ::send(socket_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (done <= 0)
                return false;
            sent += static_cast<size_t>(done);
        }
        return true;
    }

    // False when the client hung up; true when a line came, or nothing for a moment.
    [[nodiscard]] bool awaitLine() {
        for (;;) {
            if (takeLine())
                return true;
            pollfd wait{socket_, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0)
                return true;
            std::array<char, 4096> chunk;
            const ssize_t got = ::recv(socket_, chunk.data(), chunk.size(), 0);
            if (got <= 0)
                return false;
            pending_.append(chunk.data(), static_cast<size_t>(got));
        }
    }

    // A whole line, the literal it announced before taken along with the line it is part of.
    [[nodiscard]] std::optional<std::string> takeLine() {
        if (pending_.size() < literal_)
            return std::nullopt;
        const size_t end = pending_.find("\r\n", literal_);
        if (end == std::string::npos)
            return std::nullopt;
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 2);
        // The rest of a command that sent a literal keeps that command's tag.
        if (literal_ == 0)
            noteTag(line);
        literal_ = announcedLiteral(line);
        return line;
    }

    void noteTag(const std::string& line) {
        if (const size_t blank = line.find(' '); blank != std::string::npos && blank > 0)
            tag_ = line.substr(0, blank);
    }

    // "{N}" or "{N+}" at the end of a line announces N bytes that the next line starts with.
    [[nodiscard]] static size_t announcedLiteral(const std::string& line) {
        const size_t open = line.rfind('{');
        if (open == std::string::npos || !line.ends_with('}'))
            return 0;
        size_t size = 0;
        const auto parsed = std::from_chars(line.data() + open + 1, line.data() + line.size(), size);
        return parsed.ec == std::errc() && size <= (1u << 20) ? size : 0;
    }

    int socket_;
    std::vector<std::string> turns_;
    std::string pending_;
    std::string tag_ = "*";
    size_t literal_ = 0;
};

class loopback_listener {
public:
    loopback_listener() {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket_, 4) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
    }

    [[nodiscard]] uint16_t port() const { return port_; }

    // Accepts one connection and plays the turns on it; returns when the client has hung up.
    void serve(const std::vector<std::string>& turns) const {
        pollfd wait{socket_, POLLIN, 0};
        if (::poll(&wait, 1, 2000) <= 0)
            return;
        const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        turn_player(client, turns).play();
        ::close(client);
    }

private:
    int socket_ = -1;
    uint16_t port_ = 0;
};

// The duplicate check of a save: select, read the folder's Message-Ids, confirm a hit.
void indexedSave(mailbox::ImapClient& client) {
    mailbox::MessageIdIndex index(client);
    try {
        index.select("Skype chats");
        (void)index.contains("<a@b>");
        index.select("Skype chats");
        (void)index.contains("<c@d>");
    } catch (const runtime::pruntime_error&) {
    }
}

void runOperation(mailbox::ImapClient& client, const std::string& operation) {
    using mailbox::message_flag;
    static const std::array<message_flag, 2> flags{message_flag::seen, message_flag::flagged};
    static const std::array<uint32_t, 2> messages{1, 3};
    static const std::map<std::string, std::function<void(mailbox::ImapClient&)>> operations = {
        {"login", [](auto& c) { (void)c.login("someone@example.org", "secret"); }},
        {"xoauth2", [](auto& c) { (void)c.authenticateXoauth2("dXNlcj1zb21lb25lAQE="); }},
        {"raw", [](auto& c) { (void)c.rawCommand("CAPABILITY"); }},
        {"create", [](auto& c) { (void)c.create("Skype chats"); }},
        {"list", [](auto& c) { (void)c.list("", "*"); }},
        {"select", [](auto& c) { (void)c.select("Skype chats"); }},
        {"search", [](auto& c) { (void)c.searchHeader("X-Skype-Chat", "#me/$bob;1"); }},
        {"fetch", [](auto& c) { (void)c.fetchHeaders(1, 3); }},
        {"append",
         [](auto& c) {
             (void)c.append("Skype chats", "Subject: chat\r\n\r\nhello\r\n", flags,
                            runtime::time(1700000000, 0));
         }},
        {"flags", [](auto& c) { (void)c.addFlags(messages, mailbox::message_numbering::uid, flags); }},
        {"expunge", [](auto& c) { (void)c.expunge(); }},
        {"noop", [](auto& c) { (void)c.noop(); }},
        {"uidplus", [](auto& c) { (void)c.supportsUidPlus(); }},
        {"uidfetch", [](auto& c) { (void)c.fetchFieldFromUid(3, "MESSAGE-ID"); }},
        {"holds", [](auto& c) { (void)c.holdsUid(4); }},
        {"index", indexedSave},
        {"logout", [](auto& c) { c.logout(); }},
    };
    if (const auto found = operations.find(operation); found != operations.end())
        found->second(client);
    (void)client.messageCount();
    (void)client.lastError();
}

} // namespace

// libetpan's response parser drops the section of a FETCH item whose rest it cannot parse, and its connect
// drops a greeting that says BYE; nothing of ours holds either, so nothing of ours can free them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:mailimap_section_spec_new\nleak:mailimap_section_msgtext_new\nleak:mailimap_greeting_new\n";
}

// The client's reading of everything a server may answer, through a real socket as in the program.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzzing::silenceLog(), true);
    (void)quiet;
    static const loopback_listener listener;
    const exchange script = exchangeOf(std::string_view(reinterpret_cast<const char*>(data), size));

    std::thread server([&] { listener.serve(script.turns); });
    {
        mailbox::ImapClient client;
        client.setConnectTimeout(milliseconds(2000));
        client.setResponseTimeout(milliseconds(2000));
        if (client.connect({"127.0.0.1", listener.port(), false, {}}))
            for (const auto& operation : script.operations)
                runOperation(client, operation);
    }
    server.join();
    return 0;
}
