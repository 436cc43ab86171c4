#pragma once

#include <atomic>
#include <string>

namespace core {
class TrayIndicator;
}

namespace mailbox {

// The SMTP transfer's progress: while reporting, each percentage becomes the tray's progress text.
class SmtpCallback {
public:
    SmtpCallback(core::TrayIndicator& tray, std::string kindName);

    void setReport(bool report) { report_.store(report); }
    void onPercentDone(int percent);

private:
    core::TrayIndicator& tray_;
    std::string kindName_;
    std::atomic<bool> report_ = false;
};

} // namespace mailbox
