#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace web {

// A one-shot HTTP listener on 127.0.0.1 with a port of the system's choice: it waits for the one request
// that its caller accepts, answers it with a short page and closes. Any other request gets 400.
class LoopbackListener {
public:
    // Connections held open at once; past it the oldest is dropped for the newest, so that silent
    // connections cannot keep the redirect out.
    static constexpr size_t maxConnections = 16;
    // How long accepting pauses when the process runs out of descriptors.
    static constexpr std::chrono::milliseconds acceptPause{100};

    using clock = std::chrono::steady_clock;
    // Whether the target of a GET ("/?code=...") is the awaited request.
    using target_check = std::function<bool(const std::string& target)>;

    // Throws pruntime_error when no socket can be had.
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    [[nodiscard]] uint16_t port() const { return port_; }
    // The target of the first GET that isAwaited accepts, answered with the page; nothing once a stop is
    // requested or the deadline passes first. The listener is closed either way.
    [[nodiscard]] std::optional<std::string> takeRequest(std::stop_token stop, clock::time_point deadline,
                                                         const target_check& isAwaited,
                                                         const std::string& page);

private:
    struct connection {
        int descriptor;
        std::string head; // what arrived so far
        bool readable;
    };

    // Accepts a new connection and marks the readable ones; false when waiting failed.
    [[nodiscard]] bool waitForTraffic(std::vector<connection>& connections, clock::time_point deadline);
    void accept(std::vector<connection>& connections);
    [[nodiscard]] std::optional<std::string> serveReadable(std::vector<connection>& connections,
                                                           const target_check& isAwaited,
                                                           const std::string& page) const;
    void close();

    int socket_ = -1;
    int wakeUp_ = -1; // an eventfd that a stop request signals
    uint16_t port_ = 0;
    clock::time_point acceptPausedUntil_;
};

} // namespace web
