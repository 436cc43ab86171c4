#include "recording/Encoder.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace recording {

namespace {

// Recordings are private conversations: only their owner may read them, even under a permissive umask.
[[nodiscard]] std::FILE* openPrivately(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(descriptor, "wb");
    if (stream == nullptr)
        ::close(descriptor);
    return stream;
}

} // namespace

Encoder::Encoder(std::filesystem::path file, int32_t quality, int32_t sizeLimit, int32_t channels)
    : lame_(bitRate(quality, channels), channels), buffer_(bufferSize),
      sizeLimit_(static_cast<uint32_t>(sizeLimit)) {
    open(file);
    files_.push_back(std::move(file));
}

Encoder::~Encoder() {
    try {
        close();
    } catch (const std::exception& error) {
        runtime::logError("Encoder::close() exception: %s", error.what());
    }
}

int32_t Encoder::bitRate(int32_t quality, int32_t channels) {
    switch (quality) {
    case 1:
        return 32 * channels;
    case 2:
        return 48 * channels;
    default:
        return 24 * channels;
    }
}

std::filesystem::path Encoder::partName(const std::filesystem::path& first, unsigned part) {
    char number[16];
    std::snprintf(number, sizeof number, " %02u", part);
    return first.parent_path() / (first.stem().string() + number + first.extension().string());
}

void Encoder::open(const std::filesystem::path& file) {
    file_.reset(openPrivately(file));
    if (!file_)
        throw runtime::pruntime_error("cannot open mp3 output");
    written_ = 0;
}

void Encoder::write(size_t length) {
    // A short write (full disk) ends the recording; what reached the file stays decodable frame by frame.
    if (std::fwrite(buffer_.data(), 1, length, file_.get()) != length)
        throw runtime::pruntime_error("cannot write mp3 output");
    written_ += static_cast<uint32_t>(length);
}

void Encoder::encode(std::span<const int16_t> samples) {
    if (!file_)
        return;
    write(lame_.encode(samples, buffer_));
    splitWhenDue();
}

void Encoder::finishFile() {
    write(lame_.flush(buffer_));
    const bool flushed = std::fflush(file_.get()) == 0;
    file_.reset();
    if (!flushed)
        throw runtime::pruntime_error("cannot write mp3 output");
}

void Encoder::splitWhenDue() {
    // Unsigned on purpose: a limit below the margin, 0 included, never splits.
    if (written_ < sizeLimit_ - splitMargin)
        return;
    finishFile();
    const std::filesystem::path next = partName(files_.front(), ++part_);
    files_.push_back(next);
    open(next);
}

void Encoder::close() {
    if (!file_)
        return;
    try {
        finishFile();
    } catch (...) {
        file_.reset();
        lame_.close();
        throw;
    }
    lame_.close();
}

} // namespace recording
