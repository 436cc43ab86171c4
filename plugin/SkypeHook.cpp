/*
 * Starts the hook out as logged in, with an idle status.
 */
#include "plugin/SkypeHook.h"

namespace skype {

SkypeHook::SkypeHook() {
    setStatus({core::StatusCode::LoggedIn, "Idle"});
}

} // namespace skype
