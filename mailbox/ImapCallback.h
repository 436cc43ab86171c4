#pragma once

#include "mailbox/ImapClient.h"

#include <atomic>

namespace core {
class TrayIndicator;
}

namespace mailbox {

// The IMAP client's progress and abort answer at each heartbeat. Abort is set from other threads (a
// logout cuts an upload short); report is set while a recording is stored, to show its percentage.
class ImapCallback {
public:
    explicit ImapCallback(core::TrayIndicator& tray);

    void setAbort(bool abort) { abort_.store(abort); }
    void setReport(bool report) { report_.store(report); }

    [[nodiscard]] progress_verdict onProgress(int percentDone);

private:
    core::TrayIndicator& tray_;
    std::atomic<bool> abort_ = false;
    std::atomic<bool> report_ = false;
};

} // namespace mailbox
