#pragma once

#include "web/ServiceAddresses.h"
#include "web/WinInetSender.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace web {

struct norvane_options {
    std::string serviceBase = service_addresses::defaultServiceBase; // ends with "/"
    std::filesystem::path executable;                                // empty: this program's own file
    std::filesystem::path caFile;                                    // trusted besides the system store
};

// The client of the maker's web service: registers an account after its first login (in the background)
// and sends usage statistics through a short-lived child "<executable> -navigate <path>", but only once the
// user has agreed to them.
class NorvaneServerImpl {
public:
    NorvaneServerImpl() = default;
    explicit NorvaneServerImpl(norvane_options options);

    // The process-wide instance; "Dead Reference Detected" once it is gone at exit.
    [[nodiscard]] static NorvaneServerImpl& instance();
    // Takes effect for the next request; the sender keeps the CA file of its first registration. Pings wait
    // for a new answer, and those still waiting are dropped: they were asked for under other options.
    void configure(norvane_options options);

    // The user's answer to whether usage pings may be sent. Pings asked for before the first answer wait
    // for it: they go out with a yes and are dropped with a no.
    void setPingsAllowed(bool allowed);
    void navigate(const std::string& path);
    void registerUser(const std::string& userAddress, bool notify);
    // The cause, cut to 128 characters and marked "EOL" when longer, goes to the statistics as the reason
    // of a failed first login.
    void loginFailed(const std::string& cause);

private:
    [[nodiscard]] norvane_options options() const;
    void startPing(const std::string& path) const;

    mutable std::mutex lock_;
    norvane_options options_;
    std::optional<bool> pingsAllowed_; // none until the user has answered
    std::vector<std::string> heldPings_;
    std::unique_ptr<WinInetSender> sender_;
};

} // namespace web
