#pragma once

#include "recording/Recorder.h"

#include "tests/recording/AudioPeers.h"
#include "tests/support/temp_dir.h"

#include <boost/asio/write.hpp>

#include <filesystem>
#include <thread>
#include <vector>

namespace recording_testing {

// A recorder started on a fresh file, with Skype's side of its two ports to connect.
struct RecorderCall {
    RecorderCall() { recorder.start(file, 1, 20971519); }

    [[nodiscard]] tcp::socket connectMic() { return connectTo(io, recorder.micPort()); }
    [[nodiscard]] tcp::socket connectOutput() { return connectTo(io, recorder.outputPort()); }

    testing_support::temp_dir folder;
    const std::filesystem::path file = folder / "call with bob.mp3";
    recording::Recorder recorder{&frozenClock};
    asio::io_context io;
};

// Both channels at once, the way Skype sends them; false when one of the writes failed.
[[nodiscard]] inline bool sendBoth(tcp::socket& mic, const std::vector<int16_t>& micSamples,
                                   tcp::socket& output, const std::vector<int16_t>& outputSamples) {
    boost::system::error_code micError;
    std::thread micWriter([&] { asio::write(mic, asio::buffer(micSamples), micError); });
    boost::system::error_code outputError;
    asio::write(output, asio::buffer(outputSamples), outputError);
    micWriter.join();
    return !micError && !outputError;
}

} // namespace recording_testing
