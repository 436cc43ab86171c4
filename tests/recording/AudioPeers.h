#pragma once

#include "recording/Mixer.h"

#include "tests/support/run_process.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

// Skype's side of a recorder's audio ports, and an independent decoder for what was recorded.
namespace recording_testing {

namespace asio = boost::asio;
using asio::ip::tcp;

// A sine at 16 kHz sampling whose peak is 6000, so that two of them mixed stay far below full scale.
inline std::vector<int16_t> tone(size_t count, double frequency) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] =
            static_cast<int16_t>(6000 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / 16000));
    return samples;
}

inline tcp::socket connectTo(asio::io_context& io, uint16_t port) {
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    return socket;
}

// Returns once the recorder has read everything and closed.
inline void finish(tcp::socket& socket) {
    boost::system::error_code closed;
    socket.shutdown(tcp::socket::shutdown_send, closed);
    std::array<char, 1> byte{};
    socket.read_some(asio::buffer(byte), closed);
}

inline void stream(uint16_t port, const std::vector<int16_t>& samples) {
    asio::io_context io;
    tcp::socket socket = connectTo(io, port);
    asio::write(socket, asio::buffer(samples));
    finish(socket);
}

// Test writers blast both channels at full speed, and a loaded machine may read one of them more than the
// out-of-step age after the other; a clock that stands still keeps the pairing exact.
inline recording::Mixer::clock::time_point frozenClock() {
    return recording::Mixer::clock::time_point{};
}

// What mpg123, an independent decoder, gets out of the file: mono, or left/right pairs as recorded.
inline std::vector<int16_t> decode(const std::filesystem::path& file, bool asRecorded = false) {
    std::vector<std::string> command = {"mpg123", "-q", "-s", "--mono", file.string()};
    if (asRecorded)
        command.erase(command.begin() + 3);
    const auto decoded = testing_support::runProcess(command);
    EXPECT_EQ(decoded.exitCode, 0) << file;
    std::vector<int16_t> samples(decoded.output.size() / 2);
    std::memcpy(samples.data(), decoded.output.data(), samples.size() * 2);
    return samples;
}

inline std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), {}};
}

// One side of left/right pairs.
inline std::vector<int16_t> side(std::span<const int16_t> frames, size_t which) {
    std::vector<int16_t> samples;
    for (size_t i = which; i < frames.size(); i += 2)
        samples.push_back(frames[i]);
    return samples;
}

// The amplitude of one frequency in 16 kHz samples (Goertzel), in sample units.
inline double toneLevel(std::span<const int16_t> samples, double frequency) {
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / 16000);
    double previous = 0;
    double beforePrevious = 0;
    for (const int16_t sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

inline int peakOf(std::span<const int16_t> samples) {
    int peak = 0;
    for (const int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

} // namespace recording_testing
