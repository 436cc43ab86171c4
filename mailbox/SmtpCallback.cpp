#include "mailbox/SmtpCallback.h"

#include "core/TrayIndicator.h"
#include "runtime/pruntime_error.h"

namespace mailbox {

SmtpCallback::SmtpCallback(core::TrayIndicator& tray, std::string kindName)
    : tray_(tray), kindName_(std::move(kindName)) {}

void SmtpCallback::onPercentDone(int percent) {
    if (report_.load())
        tray_.setProgressText(runtime::formatText("Forwarding %s : %d%%", kindName_.c_str(), percent));
}

} // namespace mailbox
