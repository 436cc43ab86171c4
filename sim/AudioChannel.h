#pragma once

#include "sim/AudioPlan.h"
#include "sim/TcpConnection.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {

struct AudioChannelStats {
    uint16_t port = 0;
    int connections = 0; // connections opened so far
    uint64_t bytesSent = 0;
    bool finished = false; // the whole signal was sent
    bool stopped = false;
    std::string error; // why streaming ended early; empty when it did not
};

// One audio channel of a call: connects to a local port and streams a signal into it on its own thread,
// the way Skype delivers a redirected microphone or output. After the signal's end the connection stays
// open until the channel stops, as Skype's does until the call ends.
class AudioChannel {
public:
    AudioChannel(uint16_t port, AudioPlan plan);
    ~AudioChannel();
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    // Closes the connection and opens a new one; streaming goes on where it was.
    void reconnect();
    // Opens a second connection and goes on streaming into it; the first stays open.
    void connectAgain();
    // Stops streaming and closes every connection; waits for the channel's thread.
    void stop();

    [[nodiscard]] AudioChannelStats stats() const;
    // The bytes written so far, in order, across all connections (the first 64 MiB).
    [[nodiscard]] std::vector<uint8_t> sentAudio() const;

    [[nodiscard]] uint16_t port() const { return port_; }

private:
    enum class Request { Reconnect, ConnectAgain };

    void run(std::stop_token stop);
    void stream(std::stop_token& stop);
    [[nodiscard]] bool waitUntil(std::stop_token& stop,
                                 std::optional<std::chrono::steady_clock::time_point> deadline);
    [[nodiscard]] bool serveRequests(std::stop_token& stop);
    void discardRequests();
    [[nodiscard]] bool open(std::stop_token& stop);
    void fail(const std::string& error);
    void recordSent(const uint8_t* bytes, std::size_t size);

    const uint16_t port_;
    const AudioPlan plan_;

    mutable std::mutex lock_;
    std::condition_variable_any wake_;
    std::deque<Request> requests_;
    // Replaced and destroyed only by the channel's thread; other threads only shut it down (under the lock).
    std::unique_ptr<TcpConnection> connection_;
    std::vector<std::unique_ptr<TcpConnection>> earlierConnections_;
    AudioChannelStats stats_;
    std::vector<uint8_t> sent_;

    std::jthread worker_;
};

} // namespace sim
