#include "web/OAuthorizationHelper.h"

#include "web/LoopbackAuthorization.h"
#include "web/OAuth.h"
#include "web/TitleAuthorization.h"

namespace web {

OAuthorizationHelper::OAuthorizationHelper(IAuthorizationHandler& listener, OAuthSettings settings)
    : listener_(listener), settings_(std::move(settings)) {}

OAuthorizationHelper::~OAuthorizationHelper() {
    stop(false);
}

void OAuthorizationHelper::start(const std::string& address) {
    stop(false);
    (void)getDomain(address);
    const std::lock_guard lock(lock_);
    if (settings_.flow == OAuthSettings::Flow::title) {
        auto flow = std::make_unique<TitleAuthorization>(listener_, settings_);
        flow->authorizeToken(address);
        flow_ = std::move(flow);
    } else {
        auto flow = std::make_unique<LoopbackAuthorization>(listener_, settings_);
        flow->authorize(address);
        flow_ = std::move(flow);
    }
}

void OAuthorizationHelper::cancel() {
    stop(true);
}

void OAuthorizationHelper::stop(bool tellListener) {
    std::unique_ptr<AuthorizationFlow> flow;
    {
        const std::lock_guard lock(lock_);
        flow = std::move(flow_);
    }
    if (flow)
        flow->cancel(tellListener);
}

} // namespace web
