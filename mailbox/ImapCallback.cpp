#include "mailbox/ImapCallback.h"

#include "runtime/pruntime_error.h"
#include "ui/indicator/TrayIndicator.h"

namespace mailbox {

ImapCallback::ImapCallback(ui::TrayIndicator& tray) : tray_(tray) {}

progress_verdict ImapCallback::onProgress(int percentDone) {
    if (report_.load())
        tray_.setProgressText(runtime::formatText("Saving call recording %d%%", percentDone));
    return abort_.load() ? progress_verdict::abort : progress_verdict::proceed;
}

} // namespace mailbox
