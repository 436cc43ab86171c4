#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace recording {

// One channel's audio on its way to the mixer. Reads land straight in the queue's own storage, right after
// the odd byte the previous read left, so nothing is copied or allocated per read; what waits for the
// partner channel stays there in pieces, each with its arrival time.
class ChannelQueue {
public:
    using clock = std::chrono::steady_clock;

    struct Piece {
        size_t samples;
        clock::time_point arrival;
    };

    // Room for a read of up to `count` bytes. It stays valid until the next call of `room`, whatever else
    // happens to the queue meanwhile: the storage moves only here, never while a read may be writing.
    [[nodiscard]] std::span<uint8_t> room(size_t count);
    // The first `count` bytes of the room arrived: the whole samples they complete. The caller then keeps
    // the last of them queued, or none.
    [[nodiscard]] std::span<const int16_t> receive(size_t count);
    // After `receive`: its last `samples` wait as one piece; those before them were used.
    void keep(size_t samples, clock::time_point arrival);

    [[nodiscard]] bool empty() const { return pieces_.empty(); }
    [[nodiscard]] size_t pieces() const { return pieces_.size(); }
    [[nodiscard]] size_t queuedSamples() const { return tail_ - head_; }
    [[nodiscard]] clock::time_point oldestArrival() const { return pieces_.front().arrival; }
    [[nodiscard]] std::span<const int16_t> oldest() const;
    // Takes `samples` from the oldest piece, the whole piece at most.
    void consume(size_t samples);

    // A new connection starts on whole samples.
    void dropOddByte() { oddByte_ = false; }
    // Drops the queued audio. The connection goes on, so its odd byte and a given room stay as they are.
    void clear();

private:
    [[nodiscard]] uint8_t* bytesAt(size_t sample);
    void makeRoom(size_t samples);

    std::vector<int16_t> storage_;
    size_t head_ = 0;      // the first queued sample
    size_t tail_ = 0;      // after the last received sample
    bool oddByte_ = false; // a received byte at tail_ waits for its partner byte
    std::deque<Piece> pieces_;
};

} // namespace recording
