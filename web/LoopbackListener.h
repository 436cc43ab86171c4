#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace web {

// A one-shot HTTP listener on 127.0.0.1 with a port of the system's choice: it takes the first request's
// target, answers it with a short page and closes.
class LoopbackListener {
public:
    // Throws pruntime_error when no socket can be had.
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    [[nodiscard]] uint16_t port() const { return port_; }
    // The target ("/?code=...") of the first request, answered with the page; nothing once a stop is
    // requested first. The listener is closed either way.
    [[nodiscard]] std::optional<std::string> takeRequest(std::stop_token stop, const std::string& page);

private:
    struct connection {
        int descriptor;
        std::string head; // what arrived so far
        bool readable;
    };

    // Accepts a new connection and marks the readable ones; false when waiting failed.
    [[nodiscard]] bool waitForTraffic(std::vector<connection>& connections) const;
    [[nodiscard]] std::optional<std::string> serveReadable(std::vector<connection>& connections,
                                                           const std::string& page) const;
    void close();

    int socket_ = -1;
    int wakeUp_ = -1; // an eventfd that a stop request signals
    uint16_t port_ = 0;
};

} // namespace web
