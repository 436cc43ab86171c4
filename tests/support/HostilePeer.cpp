/*
 * Starts a Python script as the misbehaving peer and follows it through files in a shared folder.
 * The script announces its port in one line; connection n shows up as received-n and its end as
 * closed-n. The queries read only these files, so they work while the peer is running.
 */
#include "tests/support/HostilePeer.h"

#include "tests/support/announcing_process.h"
#include "tests/support/python_helpers.h"

#include <fstream>
#include <iterator>

namespace testing_support {
namespace {

// These words are the script's command line argument and have to match what it accepts.
const char* modeName(HostilePeer::behaviour mode) {
    switch (mode) {
    case HostilePeer::behaviour::silent:
        return "silent";
    case HostilePeer::behaviour::endlessHttp:
        return "endless-http";
    case HostilePeer::behaviour::smtpStallAfterData:
        return "smtp-stall-after-data";
    }
    return "silent";
}

} // namespace

HostilePeer::HostilePeer(behaviour mode) {
    const announced_process peer = spawnAnnouncing(
        {debianPython, supportScript("hostile_peer.py").string(), folder_.path().string(), modeName(mode)},
        folder_ / "peer.log");
    pid_ = peer.pid;
    port_ = static_cast<uint16_t>(std::stoi(peer.line));
}

HostilePeer::~HostilePeer() {
    killAndReap(pid_);
}

std::string HostilePeer::address(const std::string& scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + "/";
}

// Counts up to the first missing number: received-1 and received-2 without received-3 give 2.
int HostilePeer::connections() const {
    int count = 0;
    while (std::filesystem::exists(folder_ / ("received-" + std::to_string(count + 1))))
        ++count;
    return count;
}

bool HostilePeer::allClosed() const {
    const int count = connections();
    for (int n = 1; n <= count; ++n)
        if (!std::filesystem::exists(folder_ / ("closed-" + std::to_string(n))))
            return false;
    // Without a connection the loop checks nothing, hence the test for zero.
    return count > 0;
}

std::string HostilePeer::received() const {
    std::string all;
    for (int n = 1; n <= connections(); ++n) {
        std::ifstream in(folder_ / ("received-" + std::to_string(n)), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

} // namespace testing_support
