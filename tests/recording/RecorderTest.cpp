#include "recording/Recorder.h"
#include "recording/mp3_duration.h"

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <boost/asio/write.hpp>
#include <gmock/gmock.h>

#include <cmath>
#include <thread>

namespace recording {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

std::vector<int16_t> tone(size_t count, double frequency) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] =
            static_cast<int16_t>(6000 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / 16000));
    return samples;
}

void stream(uint16_t port, const std::vector<int16_t>& samples) {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    asio::write(socket, asio::buffer(samples));
    socket.shutdown(tcp::socket::shutdown_send);
    std::array<char, 1> byte{};
    boost::system::error_code closed;
    socket.read_some(asio::buffer(byte), closed); // returns once the recorder has read everything and closed
}

TEST(RecorderTest, RecordsBothChannelsIntoADecodableMp3) {
    testing_support::temp_dir folder;
    const auto file = folder / "2013-05-04 07.08.09 with bob.mp3";
    Recorder recorder;
    recorder.start(file, 1, 20971519);
    EXPECT_TRUE(recorder.isRunning());
    const size_t samples = 4 * 16000;
    std::thread mic([&] { stream(recorder.micPort(), tone(samples, 440)); });
    std::thread output([&] { stream(recorder.outputPort(), tone(samples, 660)); });
    mic.join();
    output.join();
    recorder.stop();
    EXPECT_FALSE(recorder.isRunning());
    ASSERT_THAT(recorder.files(), testing::ElementsAre(file));

    const auto decoded = testing_support::runProcess({"mpg123", "-q", "-s", "--mono", file.string()});
    ASSERT_EQ(decoded.exitCode, 0);
    EXPECT_NEAR(static_cast<double>(decoded.output.size() / 2), samples,
                0.25 * 16000); // encoder delay and padding
    EXPECT_EQ(mp3_duration(file), 4);
}

TEST(RecorderTest, CanRecordAgainIntoANewFile) {
    testing_support::temp_dir folder;
    Recorder recorder;
    recorder.start(folder / "first.mp3", 0, 0);
    recorder.stop();
    recorder.start(folder / "second.mp3", 0, 0);
    recorder.stop();
    EXPECT_THAT(recorder.files(), testing::ElementsAre(folder / "second.mp3"));
    EXPECT_TRUE(std::filesystem::exists(folder / "first.mp3"));
}

} // namespace
} // namespace recording
