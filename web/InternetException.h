#pragma once

#include "runtime/pruntime_error.h"
#include "web/Internet.h"

namespace web {

// An HTTP failure: the library's text, with control characters made blanks, and its numeric code.
class Internet::exception : public runtime::pruntime_error {
public:
    exception(const std::string& text, int32_t code);

    [[nodiscard]] int32_t code() const { return code_; }

private:
    int32_t code_;
};

} // namespace web
