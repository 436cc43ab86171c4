#include "recording/Recorder.h"

namespace recording {

Recorder::Recorder(std::function<Mixer::clock::time_point()> now)
    : work_(io_.get_executor()), mixer_(std::make_shared<Mixer>(std::move(now))),
      mic_(std::make_unique<Stream>(0, io_, mixer_)), output_(std::make_unique<Stream>(1, io_, mixer_)),
      ioThread_([this] { io_.run(); }) {}

Recorder::~Recorder() {
    // Completions stop first, then the sockets close with the receivers.
    io_.stop();
    ioThread_.join();
    if (running_)
        stop();
}

void Recorder::start(const std::filesystem::path& file, int32_t quality, int32_t sizeLimit, bool stereo) {
    file_ = file;
    quality_ = quality;
    sizeLimit_ = sizeLimit;
    stereo_ = stereo;
    mixer_->start(file, quality, sizeLimit, stereo);
    startTime_ = std::chrono::steady_clock::now();
    running_ = true;
}

void Recorder::restart() {
    mixer_->start(file_, quality_, sizeLimit_, stereo_);
}

void Recorder::stop() {
    mixer_->stop();
    length_ =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - startTime_);
    running_ = false;
}

} // namespace recording
