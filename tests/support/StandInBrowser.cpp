/*
 * Puts a shell script named xdg-open into a temporary folder and that folder at the head of PATH,
 * so that a lookup by name finds it first. The script hands the folder and its first argument to a
 * Python program; read() fetches results from files in that same folder.
 */
#include "tests/support/StandInBrowser.h"

#include "tests/support/python_helpers.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

StandInBrowser::StandInBrowser(const std::string& mode, const std::filesystem::path& caFile) {
    std::ofstream(folder_ / "mode") << mode;
    std::ofstream(folder_ / "ca") << caFile.string();
    const auto opener = folder_ / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nexec " << debianPython << " '"
                          << supportScript("stand_in_browser.py").string() << "' '" << folder_.path().string()
                          << "' \"$1\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied into a string because the setenv below may invalidate what getenv returned.
    previousPath_ = path ? path : "/usr/bin:/bin";
    ::setenv("PATH", (folder_.path().string() + ":" + previousPath_).c_str(), 1);
}

StandInBrowser::~StandInBrowser() {
    ::setenv("PATH", previousPath_.c_str(), 1);
}

std::optional<std::string> StandInBrowser::read(const std::string& name) const {
    std::ifstream file(folder_ / name);
    // A file that cannot be opened, such as one not written yet, gives nothing; an empty one gives
    // an empty string.
    if (!file)
        return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace testing_support
