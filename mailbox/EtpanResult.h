#pragma once

#include <string>

namespace mailbox {

// What libetpan's MAILIMAP_* result codes mean for the IMAP client.

[[nodiscard]] bool etpanSucceeded(int result);

// After these the stream is out of step with the server, or gone, and the session must be dropped.
[[nodiscard]] bool etpanBreaksSession(int result);

// A sentence for the error report; empty when the server's own answer says it all.
[[nodiscard]] std::string explainEtpanResult(int result);

} // namespace mailbox
