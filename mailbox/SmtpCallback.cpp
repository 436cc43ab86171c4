#include "mailbox/SmtpCallback.h"

#include "runtime/pruntime_error.h"
#include "ui/indicator/TrayIndicator.h"

namespace mailbox {

SmtpCallback::SmtpCallback(ui::TrayIndicator& tray, std::string kindName)
    : tray_(tray), kindName_(std::move(kindName)) {}

void SmtpCallback::onPercentDone(int percent) {
    if (report_.load())
        tray_.setProgressText(runtime::formatText("Forwarding %s : %d%%", kindName_.c_str(), percent));
}

} // namespace mailbox
