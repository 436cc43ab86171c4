#pragma once

#include "mailbox/ImapClient.h"

#include <atomic>

namespace ui {
class TrayIndicator;
}

namespace mailbox {

// The IMAP client's progress and abort answer at each heartbeat. Abort is set from other threads (a
// logout cuts an upload short); report is set while a recording is stored, to show its percentage.
class ImapCallback {
public:
    explicit ImapCallback(ui::TrayIndicator& tray);

    void setAbort(bool abort) { abort_.store(abort); }
    void setReport(bool report) { report_.store(report); }

    [[nodiscard]] progress_verdict onProgress(int percentDone);

private:
    ui::TrayIndicator& tray_;
    std::atomic<bool> abort_ = false;
    std::atomic<bool> report_ = false;
};

} // namespace mailbox
