#pragma once

#include "runtime/pruntime_error.h"

namespace web {

// A failed step of the OAuth authorisation or token exchange.
class OAuthException : public runtime::pruntime_error {
public:
    using runtime::pruntime_error::pruntime_error;
};

} // namespace web
