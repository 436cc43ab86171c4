#pragma once

#include "sim/AudioChannel.h"
#include "sim/AudioPlan.h"
#include "sim/SkypeRecords.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace sim {

// The audio of all calls of one simulated client. A call's two channels start streaming once both its
// microphone capture and its output are redirected to ports, unless the call is over; a channel whose port
// changes starts again on the new port, and one whose port goes away stops. Stopped channels stay for their
// statistics until a new redirection replaces them.
class AudioStreamer {
public:
    AudioStreamer() = default;
    ~AudioStreamer();
    AudioStreamer(const AudioStreamer&) = delete;
    AudioStreamer& operator=(const AudioStreamer&) = delete;

    // What the channel streams from its next start on; without a plan it streams an endless tone.
    void setPlan(int32_t callId, AudioChannelKind kind, AudioPlan plan);

    void follow(const Call& call);
    void stopCall(int32_t callId);
    void stopAll();

    // False when the channel never started.
    [[nodiscard]] bool reconnect(int32_t callId, AudioChannelKind kind);
    [[nodiscard]] bool connectAgain(int32_t callId, AudioChannelKind kind);
    [[nodiscard]] bool stop(int32_t callId, AudioChannelKind kind);

    [[nodiscard]] std::optional<AudioChannelStats> stats(int32_t callId, AudioChannelKind kind) const;
    [[nodiscard]] std::vector<uint8_t> sentAudio(int32_t callId, AudioChannelKind kind) const;

private:
    using Key = std::pair<int32_t, AudioChannelKind>;

    void place(const Key& key, std::optional<uint16_t> port, bool start);
    [[nodiscard]] AudioPlan planFor(const Key& key) const;
    [[nodiscard]] AudioChannel* find(const Key& key) const;

    mutable std::mutex lock_;
    std::map<Key, AudioPlan> plans_;
    std::map<Key, std::unique_ptr<AudioChannel>> channels_;
};

} // namespace sim
