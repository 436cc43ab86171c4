#include "recording/ChannelQueue.h"

#include <cstring>

namespace recording {

uint8_t* ChannelQueue::bytesAt(size_t sample) {
    // The wire carries little-endian samples, the byte order of every machine this builds for.
    return reinterpret_cast<uint8_t*>(storage_.data() + sample);
}

std::span<uint8_t> ChannelQueue::room(size_t count) {
    makeRoom((count + 2) / 2);
    return {bytesAt(tail_) + (oddByte_ ? 1 : 0), count};
}

// Queued audio moves to the front once the end is reached, or at once when nothing waits; the storage
// grows so that this happens at most once per storage length of audio.
void ChannelQueue::makeRoom(size_t samples) {
    if (head_ != tail_ && tail_ + samples <= storage_.size())
        return;
    const size_t live = tail_ - head_;
    if (head_ > 0)
        std::memmove(bytesAt(0), bytesAt(head_), live * 2 + (oddByte_ ? 1 : 0));
    head_ = 0;
    tail_ = live;
    if ((live + samples) * 2 > storage_.size())
        storage_.resize((live + samples) * 2);
}

std::span<const int16_t> ChannelQueue::receive(size_t count) {
    const size_t bytes = count + (oddByte_ ? 1 : 0);
    oddByte_ = bytes % 2 != 0; // it already sits right after the new samples
    const std::span<const int16_t> fresh(storage_.data() + tail_, bytes / 2);
    tail_ += fresh.size();
    return fresh;
}

void ChannelQueue::keep(size_t samples, clock::time_point arrival) {
    // Used audio leaves from the front only, so the start of a read is dropped only from an empty queue.
    if (pieces_.empty())
        head_ = tail_ - samples;
    if (samples > 0)
        pieces_.push_back({samples, arrival});
}

std::span<const int16_t> ChannelQueue::oldest() const {
    return {storage_.data() + head_, pieces_.front().samples};
}

void ChannelQueue::consume(size_t samples) {
    head_ += samples;
    Piece& piece = pieces_.front();
    piece.samples -= samples;
    if (piece.samples == 0)
        pieces_.pop_front();
}

void ChannelQueue::clear() {
    pieces_.clear();
    head_ = tail_;
}

} // namespace recording
