#include "recording/Stream.h"
#include "recording/Mixer.h"

#include "runtime/file_tracer.h"
#include "tests/support/other_user_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <gmock/gmock.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace recording {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using testing_support::other_user_outcome;
using testing_support::waitFor;

// Collects the mixed output and the largest block, so a test can compare it with what it sent.
class CollectingSink final : public AudioSink {
public:
    CollectingSink(std::vector<int16_t>& samples, size_t& largestBlock, std::mutex& lock)
        : samples_(samples), largestBlock_(largestBlock), lock_(lock) {}
    void encode(std::span<const int16_t> samples) override {
        std::lock_guard guard(lock_);
        samples_.insert(samples_.end(), samples.begin(), samples.end());
        largestBlock_ = std::max(largestBlock_, samples.size());
    }
    void close() override {}
    const std::vector<std::filesystem::path>& files() const override { return files_; }

private:
    std::vector<int16_t>& samples_;
    size_t& largestBlock_;
    std::mutex& lock_;
    std::vector<std::filesystem::path> files_;
};

class StreamTest : public testing::Test {
protected:
    StreamTest() {
        logFile.lineFormat().setFlags(tracer_flags);
        EXPECT_TRUE(logFile.open(folder / "stream.log"));
        runtime::log_facade::instance().bind(logFile);
        mixer->start("unused.mp3", 1, 0);
    }
    ~StreamTest() override {
        io.stop();
        ioThread.join();
        runtime::log_facade::instance().bind(runtime::file_tracer::instance());
    }

    [[nodiscard]] std::string log() const {
        std::ifstream input(folder / "stream.log");
        std::stringstream text;
        text << input.rdbuf();
        return text.str();
    }
    [[nodiscard]] size_t mixedCount() {
        std::lock_guard guard(lock);
        return mixed.size();
    }
    tcp::socket connect(uint16_t port) {
        tcp::socket socket(clientIo);
        socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
        return socket;
    }
    static void send(tcp::socket& socket, const std::vector<int16_t>& samples, size_t chunk) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
        const size_t total = samples.size() * 2;
        for (size_t at = 0; at < total; at += chunk)
            asio::write(socket, asio::buffer(bytes + at, std::min(chunk, total - at)));
    }

    static constexpr unsigned tracer_flags = runtime::tracer::levelLetter;
    testing_support::temp_dir folder;
    runtime::file_tracer logFile;
    std::vector<int16_t> mixed;
    size_t largestBlock = 0;
    std::mutex lock;
    std::shared_ptr<Mixer> mixer = std::make_shared<Mixer>(
        [this](const std::filesystem::path&, int32_t, int32_t, bool) {
            return std::make_unique<CollectingSink>(mixed, largestBlock, lock);
        },
        &Mixer::clock::now);
    asio::io_context io;
    asio::io_context clientIo;
    Stream mic{0, io, mixer};
    Stream output{1, io, mixer};
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    std::thread ioThread{[this] { io.run(); }};
};

std::vector<int16_t> ramp(size_t count, int16_t start) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(start + static_cast<int16_t>(i % 1000));
    return samples;
}

TEST_F(StreamTest, ListensOnTwoLoopbackPorts) {
    EXPECT_NE(mic.port(), 0);
    EXPECT_NE(output.port(), 0);
    EXPECT_NE(mic.port(), output.port());
    tcp::socket probe(clientIo);
    boost::system::error_code error;
    probe.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.2"), mic.port()), error);
    EXPECT_TRUE(error) << "reachable on another address";
}

TEST_F(StreamTest, OddSizedPiecesArriveWholeAndMixed) {
    tcp::socket micClient = connect(mic.port());
    tcp::socket outputClient = connect(output.port());
    const auto micSamples = ramp(16000, 0);
    const auto outputSamples = ramp(16000, 3);
    std::thread micWriter([&] { send(micClient, micSamples, 333); });
    send(outputClient, outputSamples, 1601);
    micWriter.join();
    ASSERT_TRUE(waitFor([&] { return mixedCount() == 16000; }));
    std::lock_guard guard(lock);
    for (size_t i = 0; i < mixed.size(); ++i)
        ASSERT_EQ(mixed[i], micSamples[i] + outputSamples[i]) << i;
}

TEST_F(StreamTest, AudioThatPiledUpIsMixedInPiecesOfAtMostOneReadSize) {
    tcp::socket micClient = connect(mic.port());
    tcp::socket outputClient = connect(output.port());
    const auto micSamples = ramp(8000, 0);
    const auto outputSamples = ramp(8000, 5);
    send(micClient, micSamples, micSamples.size() * 2);
    send(outputClient, outputSamples, outputSamples.size() * 2);
    ASSERT_TRUE(waitFor([&] { return mixedCount() == 8000; }));
    std::lock_guard guard(lock);
    EXPECT_LE(largestBlock, Stream::readSize / 2);
    for (size_t i = 0; i < mixed.size(); ++i)
        ASSERT_EQ(mixed[i], micSamples[i] + outputSamples[i]) << i;
}

TEST_F(StreamTest, AReopenedOutputConnectionGoesOnDelivering) {
    tcp::socket micClient = connect(mic.port());
    {
        tcp::socket outputClient = connect(output.port());
        send(outputClient, ramp(800, 0), 1600);
        send(micClient, ramp(800, 0), 1600);
        ASSERT_TRUE(waitFor([&] { return mixedCount() == 800; }));
    }
    ASSERT_TRUE(waitFor(
        [&] { return log().find("[W] Stream_output::handle_read() socket close") != std::string::npos; }));
    tcp::socket outputClient = connect(output.port());
    send(outputClient, ramp(800, 0), 1600);
    send(micClient, ramp(800, 0), 1600);
    EXPECT_TRUE(waitFor([&] { return mixedCount() == 1600; }));
}

TEST_F(StreamTest, ASecondConnectionReplacesTheFirst) {
    tcp::socket first = connect(output.port());
    ASSERT_TRUE(
        waitFor([&] { return log().find("[I] Stream_output::handle_accept()") != std::string::npos; }));
    tcp::socket second = connect(output.port());
    ASSERT_TRUE(
        waitFor([&] { return log().find("[E] Stream_output::handle_accept()") != std::string::npos; }));
    std::array<char, 1> byte{};
    boost::system::error_code error;
    first.read_some(asio::buffer(byte), error);
    EXPECT_EQ(error, asio::error::eof); // the receiver closed the older connection
    tcp::socket micClient = connect(mic.port());
    send(second, ramp(400, 0), 800);
    send(micClient, ramp(400, 0), 800);
    EXPECT_TRUE(waitFor([&] { return mixedCount() == 400; }));
}

TEST_F(StreamTest, AnotherUsersConnectionIsRefusedWhileSkypesGoesOnDelivering) {
    tcp::socket micClient = connect(mic.port());
    tcp::socket outputClient = connect(output.port());
    const auto micSamples = ramp(800, 0);
    const auto outputSamples = ramp(800, 7);
    const auto sendBoth = [&] {
        send(micClient, micSamples, 1600);
        send(outputClient, outputSamples, 1600);
    };
    sendBoth();
    ASSERT_TRUE(waitFor([&] { return mixedCount() == 800; }));

    const std::vector<int16_t> loud(8000, 30000);
    const std::span bytes(reinterpret_cast<const uint8_t*>(loud.data()), loud.size() * 2);
    for (const Stream* receiver : {&mic, &output}) {
        const other_user_outcome outcome = testing_support::connectAsOtherUser(receiver->port(), bytes);
        if (outcome == other_user_outcome::not_permitted)
            GTEST_SKIP() << "acting as another user needs root";
        EXPECT_EQ(outcome, other_user_outcome::closed_by_server) << (receiver == &mic ? "mic" : "output");
    }

    sendBoth();
    ASSERT_TRUE(waitFor([&] { return mixedCount() == 1600; }));
    std::lock_guard guard(lock);
    for (size_t i = 0; i < mixed.size(); ++i)
        ASSERT_EQ(mixed[i], micSamples[i % 800] + outputSamples[i % 800]) << i;
}

} // namespace
} // namespace recording
