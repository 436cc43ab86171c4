#pragma once

#include "tests/support/temp_dir.h"

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// Puts an xdg-open in front of PATH that plays the user's browser for the browser authorisation (see
// stand_in_browser.py); the previous PATH comes back on destruction.
class StandInBrowser {
public:
    // mode: "grant", "wrong state", "deny" or "ignore". caFile: what the provider's page is trusted with.
    StandInBrowser(const std::string& mode, const std::filesystem::path& caFile);
    ~StandInBrowser();
    StandInBrowser(const StandInBrowser&) = delete;
    StandInBrowser& operator=(const StandInBrowser&) = delete;

    // The loopback page's body once the browser has loaded it.
    [[nodiscard]] std::optional<std::string> page() const { return read("page"); }
    [[nodiscard]] std::optional<std::string> redirect() const { return read("redirect"); }

private:
    [[nodiscard]] std::optional<std::string> read(const std::string& name) const;

    temp_dir folder_;
    std::string previousPath_;
};

} // namespace testing_support
