#pragma once

#include "recording/Mixer.h"
#include "recording/Stream.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace recording {

// The two audio receivers of a conference and their mixer. The receivers listen for the conference's
// whole life; the mixer writes only between start and stop. All socket work runs on one I/O thread.
class Recorder {
public:
    // The mixer's clock decides when a lagging channel counts as out of step.
    explicit Recorder(std::function<Mixer::clock::time_point()> now = &Mixer::clock::now);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void start(const std::filesystem::path& file, int32_t quality, int32_t sizeLimit, bool stereo = false);
    // Starts the mixer over on the same file: audio received so far is dropped.
    void restart();
    void stop();

    [[nodiscard]] uint16_t micPort() const { return mic_->port(); }
    [[nodiscard]] uint16_t outputPort() const { return output_->port(); }
    [[nodiscard]] bool isRunning() const { return running_; }
    [[nodiscard]] std::chrono::microseconds length() const { return length_; }
    [[nodiscard]] std::vector<std::filesystem::path> files() const { return mixer_->files(); }

private:
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::shared_ptr<Mixer> mixer_;
    std::unique_ptr<Stream> mic_;
    std::unique_ptr<Stream> output_;
    std::thread ioThread_;
    std::chrono::steady_clock::time_point startTime_;
    std::chrono::microseconds length_{0};
    bool running_ = false;
    std::filesystem::path file_;
    int32_t quality_ = 0;
    int32_t sizeLimit_ = 0;
    bool stereo_ = false;
};

} // namespace recording
