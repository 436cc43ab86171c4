#pragma once

#include "web/IAuthorizationHandler.h"

#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

namespace web {

// One browser authorisation in progress. Its listener hears exactly one outcome: the flow's own, or the
// cancellation's when that comes first. Background work reports through an outcome that it shares with
// the flow, so that a cancelled flow need not wait for work stuck on the network: that work is told to
// stop, runs out on its own thread and tells nobody.
class AuthorizationFlow {
public:
    class Outcome {
    public:
        explicit Outcome(IAuthorizationHandler& listener) : listener_(listener) {}

        void succeed(const std::string& accessToken, const std::string& refreshToken);
        void fail(const std::string& message);
        // Raised when the flow is cancelled or destroyed.
        [[nodiscard]] std::stop_token abandoned() const { return abandon_.get_token(); }
        // True when this ended the flow, that is when no outcome was told before.
        bool abandon();

    private:
        // The listener is called under the lock, so that once abandon() has returned it is called no more.
        template <class Call> void tell(Call call);

        std::mutex lock_;
        IAuthorizationHandler& listener_;
        bool ended_ = false;
        std::stop_source abandon_;
    };

    explicit AuthorizationFlow(IAuthorizationHandler& listener)
        : outcome_(std::make_shared<Outcome>(listener)), listener_(listener) {}
    virtual ~AuthorizationFlow() { outcome_->abandon(); }
    AuthorizationFlow(const AuthorizationFlow&) = delete;
    AuthorizationFlow& operator=(const AuthorizationFlow&) = delete;

    // Returns at once, waiting at most for a listener call under way; a flow still running then tells the
    // listener authorizationFailed when asked to.
    void cancel(bool tellListener);

protected:
    // Ends the background work that runs on the flow's own state rather than on the shared outcome, without
    // waiting for a network exchange.
    virtual void stop() {}
    [[nodiscard]] const std::shared_ptr<Outcome>& outcome() const { return outcome_; }

private:
    std::shared_ptr<Outcome> outcome_;
    IAuthorizationHandler& listener_;
};

} // namespace web
