#include "sim/AudioChannel.h"

#include "runtime/pruntime_error.h"

#include <algorithm>

namespace sim {
namespace {

constexpr std::size_t keptAudioLimit = std::size_t{64} << 20;

std::chrono::microseconds audioDuration(uint64_t bytes) {
    return std::chrono::microseconds(bytes * 1'000'000 / pcmBytesPerSecond);
}

} // namespace

AudioChannel::AudioChannel(uint16_t port, AudioPlan plan) : port_(port), plan_(std::move(plan)) {
    if (plan_.chunkSizes.empty() ||
        std::find(plan_.chunkSizes.begin(), plan_.chunkSizes.end(), 0U) != plan_.chunkSizes.end())
        throw runtime::pruntime_error("audio chunk sizes must be positive");
    stats_.port = port;
    worker_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

AudioChannel::~AudioChannel() {
    stop();
}

void AudioChannel::reconnect() {
    const std::scoped_lock guard(lock_);
    requests_.push_back(Request::Reconnect);
    wake_.notify_all();
}

void AudioChannel::connectAgain() {
    const std::scoped_lock guard(lock_);
    requests_.push_back(Request::ConnectAgain);
    wake_.notify_all();
}

void AudioChannel::stop() {
    {
        const std::scoped_lock guard(lock_);
        stats_.stopped = true;
        worker_.request_stop();
        // A write blocked on a listener that does not read returns at once.
        if (connection_)
            connection_->shutdown();
    }
    if (worker_.joinable())
        worker_.join();
}

AudioChannelStats AudioChannel::stats() const {
    const std::scoped_lock guard(lock_);
    return stats_;
}

std::vector<uint8_t> AudioChannel::sentAudio() const {
    const std::scoped_lock guard(lock_);
    return sent_;
}

void AudioChannel::run(std::stop_token stop) {
    stream(stop);
    const std::scoped_lock guard(lock_);
    connection_.reset();
    earlierConnections_.clear();
}

void AudioChannel::stream(std::stop_token& stop) {
    const auto connectAt = std::chrono::steady_clock::now() + plan_.startDelay;
    while (std::chrono::steady_clock::now() < connectAt) {
        if (!waitUntil(stop, connectAt))
            return;
        discardRequests(); // nothing to reconnect before the first connection
    }
    if (!open(stop))
        return;
    const auto total = plan_.signal.byteCount();
    const auto start = std::chrono::steady_clock::now();
    uint64_t position = 0;
    std::size_t chunkIndex = 0;
    std::vector<uint8_t> chunk;
    while (serveRequests(stop)) {
        if (total && position >= *total) {
            {
                const std::scoped_lock guard(lock_);
                stats_.finished = true;
            }
            if (!waitUntil(stop, std::nullopt))
                return;
            continue;
        }
        std::size_t size = plan_.chunkSizes[chunkIndex++ % plan_.chunkSizes.size()];
        if (total)
            size = static_cast<std::size_t>(std::min<uint64_t>(size, *total - position));
        chunk.resize(size);
        for (std::size_t index = 0; index < size; ++index)
            chunk[index] = plan_.signal.byteAt(position + index);
        if (plan_.pace == Pace::RealTime) {
            const auto due = start + audioDuration(position + size);
            while (std::chrono::steady_clock::now() < due)
                if (!waitUntil(stop, due) || !serveRequests(stop))
                    return;
        }
        if (!connection_->sendAll(chunk)) {
            if (!stop.stop_requested())
                fail("the listener closed the connection");
            return;
        }
        position += size;
        recordSent(chunk.data(), size);
    }
}

// Waits for the deadline (or forever), a stop or a request; false when stopped.
bool AudioChannel::waitUntil(std::stop_token& stop,
                             std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock guard(lock_);
    const auto requested = [this] { return !requests_.empty(); };
    if (deadline)
        wake_.wait_until(guard, stop, *deadline, requested);
    else
        wake_.wait(guard, stop, requested);
    return !stop.stop_requested();
}

bool AudioChannel::serveRequests(std::stop_token& stop) {
    while (!stop.stop_requested()) {
        std::unique_lock guard(lock_);
        if (requests_.empty())
            return true;
        const Request request = requests_.front();
        requests_.pop_front();
        if (request == Request::ConnectAgain)
            earlierConnections_.push_back(std::move(connection_));
        connection_.reset();
        guard.unlock();
        if (!open(stop))
            return false;
    }
    return false;
}

void AudioChannel::discardRequests() {
    const std::scoped_lock guard(lock_);
    requests_.clear();
}

bool AudioChannel::open(std::stop_token& stop) {
    try {
        auto connection = std::make_unique<TcpConnection>(port_);
        const std::scoped_lock guard(lock_);
        connection_ = std::move(connection);
        ++stats_.connections;
        if (stop.stop_requested())
            connection_->shutdown();
        return true;
    } catch (const std::exception& error) {
        fail(error.what());
        return false;
    }
}

void AudioChannel::fail(const std::string& error) {
    const std::scoped_lock guard(lock_);
    stats_.error = error;
}

void AudioChannel::recordSent(const uint8_t* bytes, std::size_t size) {
    const std::scoped_lock guard(lock_);
    stats_.bytesSent += size;
    const std::size_t kept = std::min(size, keptAudioLimit - std::min(keptAudioLimit, sent_.size()));
    sent_.insert(sent_.end(), bytes, bytes + kept);
}

} // namespace sim
