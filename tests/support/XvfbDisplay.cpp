/*
 * Starts Xvfb on a display number the server picks itself, points DISPLAY at it and undoes both on
 * destruction. The constructor blocks in spawnAnnouncing until the number has arrived. DISPLAY
 * belongs to the whole process, so displays that overlap must go in the reverse order of their
 * creation for the first value to come back.
 */
#include "tests/support/XvfbDisplay.h"

#include "tests/support/announcing_process.h"
#include "tests/support/run_process.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {
namespace {

constexpr const char* displayVariable = "DISPLAY";

} // namespace

XvfbDisplay::XvfbDisplay(TrayHost trayHost) {
    const announced_process server =
        spawnAnnouncing({"Xvfb", "-displayfd", std::to_string(announcingDescriptor), "-screen", "0",
                         "1280x800x24", "-nolisten", "tcp", "-noreset"},
                        folder_ / "xvfb.log");
    server_ = server.pid;
    // The server writes only the number, so a line "99" becomes the name ":99".
    name_ = ":" + server.line;
    // The text is copied before setenv, which may invalidate getenv's pointer. An unset variable
    // leaves previousName_ empty, and the destructor then unsets it again.
    if (const char* previous = std::getenv(displayVariable))
        previousName_ = previous;
    ::setenv(displayVariable, name_.c_str(), 1);
    if (trayHost == TrayHost::started)
        startTrayHost();
}

// trayer finds its display through DISPLAY, which may name another display by now.
void XvfbDisplay::startTrayHost() {
    const char* current = std::getenv(displayVariable);
    const std::optional<std::string> previous = current ? std::optional<std::string>(current) : std::nullopt;
    ::setenv(displayVariable, name_.c_str(), 1);
    trayHost_ = std::make_unique<child_process>(std::vector<std::string>{
        "trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
        "--SetDockType", "true", "--transparent", "false", "--tint", "0x404040"});
    if (previous)
        ::setenv(displayVariable, previous->c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
    // The tray host is a client of the server, so it is stopped while the server still runs.
    trayHost_.reset();
    if (previousName_)
        ::setenv(displayVariable, previousName_->c_str(), 1);
    else
        ::unsetenv(displayVariable);
    killAndReap(server_);
}

void screenshot(const std::string& name) {
    const std::filesystem::path folder = VARNOLT_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    const process_result taken =
        runProcess({"import", "-window", "root", (folder / (name + ".png")).string()});
    if (taken.exitCode != 0)
        throw std::runtime_error("import could not take the screenshot " + name);
}

} // namespace testing_support
