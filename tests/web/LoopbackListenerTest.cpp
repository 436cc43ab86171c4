#include "web/LoopbackListener.h"

#include "tests/support/loopback_address.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace web {
namespace {

using namespace std::chrono_literals;

// Leaves the process without a free descriptor until destroyed.
class DescriptorShortage {
public:
    DescriptorShortage() {
        ::getrlimit(RLIMIT_NOFILE, &previous_);
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        rlimit tight = previous_;
        tight.rlim_cur = static_cast<rlim_t>(highest) + 1;
        ::setrlimit(RLIMIT_NOFILE, &tight);
        for (int filler; (filler = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers_.push_back(filler);
    }
    ~DescriptorShortage() {
        for (const int filler : fillers_)
            ::close(filler);
        ::setrlimit(RLIMIT_NOFILE, &previous_);
    }
    DescriptorShortage(const DescriptorShortage&) = delete;
    DescriptorShortage& operator=(const DescriptorShortage&) = delete;

private:
    rlimit previous_{};
    std::vector<int> fillers_;
};

std::chrono::microseconds threadCpuTime() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// With no descriptor to accept a waiting connection into, poll() reports it again at once, for ever.
TEST(LoopbackListenerTest, RunningOutOfDescriptorsPausesAcceptingInsteadOfSpinning) {
    LoopbackListener listener;
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = testing_support::loopbackAddress(listener.port());
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const auto wall = 600ms;
    std::chrono::microseconds used{};
    {
        const DescriptorShortage shortage;
        const auto before = threadCpuTime();
        EXPECT_FALSE(listener.takeRequest(
            {}, LoopbackListener::clock::now() + wall, [](const std::string&) { return true; }, "page"));
        used = threadCpuTime() - before;
    }
    ::close(client);

    EXPECT_LT(used, wall / 4);
}

int connectTo(uint16_t port) {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = testing_support::loopbackAddress(port);
    return ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? client : -1;
}

bool hungUpOn(int client) {
    char byte = 0;
    return ::recv(client, &byte, 1, MSG_DONTWAIT) == 0;
}

// Silent connections past the cap are dropped oldest first, and the awaited request still gets in.
TEST(LoopbackListenerTest, TheListenerHoldsAtMostItsCapOfConnections) {
    LoopbackListener listener;
    std::optional<std::string> target;
    std::thread waiting([&] {
        target = listener.takeRequest(
            {}, LoopbackListener::clock::now() + 20s,
            [](const std::string& awaited) { return awaited == "/ok"; }, "page");
    });
    std::vector<int> silent;
    for (size_t n = 0; n < LoopbackListener::maxConnections + 4; ++n)
        silent.push_back(connectTo(listener.port()));
    EXPECT_TRUE(testing_support::waitFor([&] { return hungUpOn(silent.front()); }));

    const int asking = connectTo(listener.port());
    const std::string request = "GET /ok HTTP/1.1\r\n\r\n";
    ASSERT_EQ(::send(asking, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    waiting.join();

    EXPECT_EQ(target, "/ok");
    EXPECT_TRUE(hungUpOn(silent[3]));
    for (const int client : silent)
        ::close(client);
    ::close(asking);
}

} // namespace
} // namespace web
