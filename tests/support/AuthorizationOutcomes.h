#pragma once

#include "web/IAuthorizationHandler.h"

#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// A listener of the browser authorisation that records each call as "failed: <message>" or
// "succeeded: <access token> <refresh token>".
class AuthorizationOutcomes : public web::IAuthorizationHandler {
public:
    void authorizationFailed(const std::string& message) override { record("failed: " + message); }
    void authorizationSucceeded(const std::string& accessToken, const std::string& refreshToken) override {
        record("succeeded: " + accessToken + " " + refreshToken);
    }

    [[nodiscard]] std::vector<std::string> calls() const {
        const std::lock_guard lock(lock_);
        return calls_;
    }

private:
    void record(std::string call) {
        const std::lock_guard lock(lock_);
        calls_.push_back(std::move(call));
    }

    mutable std::mutex lock_;
    std::vector<std::string> calls_;
};

} // namespace testing_support
