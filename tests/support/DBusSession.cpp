/*
 * Runs a private dbus-daemon for a test and points the session bus variable at it. The constructor
 * writes the configuration first, since the daemon reads it on start, then keeps the pid and the
 * address line that the daemon announces. The destructor puts the environment back before it ends
 * the process.
 */
#include "tests/support/DBusSession.h"

#include "tests/support/announcing_process.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testing_support {
namespace {

constexpr const char* addressVariable = "DBUS_SESSION_BUS_ADDRESS";

} // namespace

DBusSession::DBusSession() {
    writeConfig();
    announced_process daemon = spawnAnnouncing(
        {"dbus-daemon", "--config-file=" + (folder_ / "bus.conf").string(),
         "--print-address=" + std::to_string(announcingDescriptor), "--nofork"},
        folder_ / "daemon.log");
    daemon_ = daemon.pid;
    address_ = daemon.line;
    // Copied before setenv replaces the value. A variable that was not set leaves previousAddress_
    // empty, so the destructor unsets it again instead of setting it to "".
    if (const char* previous = std::getenv(addressVariable))
        previousAddress_ = previous;
    ::setenv(addressVariable, address_.c_str(), 1);
}

DBusSession::~DBusSession() {
    if (previousAddress_)
        ::setenv(addressVariable, previousAddress_->c_str(), 1);
    else
        ::unsetenv(addressVariable);
    killAndReap(daemon_);
}

void DBusSession::writeConfig() const {
    std::ofstream config(folder_ / "bus.conf");
    config << "<busconfig>\n"
              "  <type>session</type>\n"
              "  <listen>unix:dir="
           << folder_.path().string()
           << "</listen>\n"
              "  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n"
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n"
              "    <allow own=\"*\"/>\n"
              "  </policy>\n"
              "  <limit name=\"max_replies_per_connection\">50000</limit>\n"
              "</busconfig>\n";
    // The flush turns a failed open or write into an error here, before a daemon is started on the
    // file.
    if (!config.flush())
        throw std::runtime_error("cannot write the bus configuration in " + folder_.path().string());
}

} // namespace testing_support
