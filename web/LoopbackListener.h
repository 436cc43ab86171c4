#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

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
    [[nodiscard]] std::optional<std::string> answerConnection(std::stop_token stop, const std::string& page);
    [[nodiscard]] bool waitReadable(int descriptor, std::stop_token stop) const;
    [[nodiscard]] std::optional<std::string> readRequestLine(int connection, std::stop_token stop) const;
    void close();

    int socket_ = -1;
    int wakeUp_ = -1; // an eventfd that a stop request signals
    uint16_t port_ = 0;
};

} // namespace web
