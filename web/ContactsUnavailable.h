#pragma once

#include "runtime/pruntime_error.h"

namespace web {

// The contacts cannot be read as the account is signed in; the text tells the user what to do.
class ContactsUnavailable : public runtime::pruntime_error {
public:
    using runtime::pruntime_error::pruntime_error;
};

} // namespace web
