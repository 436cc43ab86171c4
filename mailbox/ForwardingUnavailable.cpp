#include "mailbox/ForwardingUnavailable.h"

#include "runtime/log.h"

namespace mailbox {

void ForwardingUnavailable::forward(const std::string&, const std::string&, const std::string&,
                                    const std::string& kindName) {
    runtime::logWarning("ImapServer: forwarding is not available yet, %s not forwarded", kindName.c_str());
}

} // namespace mailbox
