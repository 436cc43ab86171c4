#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// An IMAP server that plays scripts on a real socket on 127.0.0.1 (port from the operating system), for
// the answers a real server will not give. Each accepted connection plays the next script, line by line:
//   "S: text"  sends the text and CRLF; "{tag}" in it stands for the tag of the last client command.
//   "P: text"  sends the text without a line end, as a server cut off in the middle of a line would.
//   "C: text"  reads one line from the client and compares it. A leading "{tag}" takes any tag, "{*}"
//              matches any text; "C: {literal}" takes the literal that the previous line announced.
//   "X"        hangs up.
//   "R: port"  relays the connection, from here on, to a listener on 127.0.0.1 at that port (for example a
//              TLS one after STARTTLS) until either side hangs up; nothing of it is recorded.
// After its last line a script keeps the connection open, reading nothing. A line that differs stops the
// script and closes the connection; mismatch() tells what differed.
class ScriptedImapServer {
public:
    using script = std::vector<std::string>;

    explicit ScriptedImapServer(script lines);
    explicit ScriptedImapServer(std::vector<script> connections);
    ~ScriptedImapServer();
    ScriptedImapServer(const ScriptedImapServer&) = delete;
    ScriptedImapServer& operator=(const ScriptedImapServer&) = delete;

    [[nodiscard]] std::string host() const { return "127.0.0.1"; }
    [[nodiscard]] uint16_t port() const { return port_; }

    // Waits until every script has reached its end or a mismatch; true when all of them ran through.
    [[nodiscard]] bool waitUntilPlayed(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // What the client sent, one entry per line; a literal shows as "{literal N bytes}".
    [[nodiscard]] std::vector<std::string> received() const;
    [[nodiscard]] std::string mismatch() const;

private:
    class connection;
    enum class outcome { heldOpen, hungUp, failed };

    void serve(const std::stop_token& stop);
    [[nodiscard]] outcome play(connection& client, const script& lines);
    [[nodiscard]] bool expect(connection& client, const std::string& expected);
    [[nodiscard]] outcome relay(connection& client, const std::string& port);
    void record(std::string line);
    void reportMismatch(std::string what);
    [[nodiscard]] int acceptClient(const std::stop_token& stop);

    std::vector<script> scripts_;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    uint16_t port_ = 0;
    std::string tag_;
    size_t pendingLiteral_ = 0;

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> received_;
    std::string mismatch_;
    size_t finishedScripts_ = 0;
    std::jthread thread_;
};

} // namespace testing_support
