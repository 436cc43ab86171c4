#pragma once

#include "mailbox/IForwardingEventObserver.h"
#include "tests/support/call_log.h"

#include <string>
#include <vector>

namespace mailbox_testing {

// What forwarding told its observer, one entry per call: "forwarded" or "failed:<message>".
class ForwardingEvents final : public mailbox::IForwardingEventObserver {
public:
    void onForwarded() override { log_.add("forwarded"); }
    void onForwardFailed(const std::string& error) override { log_.add("failed:" + error); }

    [[nodiscard]] std::vector<std::string> calls() const { return log_.calls(); }

private:
    testing_support::call_log log_;
};

} // namespace mailbox_testing
