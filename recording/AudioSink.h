#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace recording {

// Where mixed PCM goes: the MP3 encoder in the program, a capturing sink in tests.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Mono samples, or left/right pairs for a stereo sink.
    virtual void encode(std::span<const int16_t> samples) = 0;
    // Finishes the output; the sink takes no more samples afterwards.
    virtual void close() = 0;
    [[nodiscard]] virtual const std::vector<std::filesystem::path>& files() const = 0;
};

} // namespace recording
