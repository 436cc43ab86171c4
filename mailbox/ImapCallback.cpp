#include "mailbox/ImapCallback.h"

#include "core/TrayIndicator.h"
#include "runtime/pruntime_error.h"

namespace mailbox {

ImapCallback::ImapCallback(core::TrayIndicator& tray) : tray_(tray) {}

progress_verdict ImapCallback::onProgress(int percentDone) {
    if (report_.load())
        tray_.setProgressText(runtime::formatText("Saving call recording %d%%", percentDone));
    return abort_.load() ? progress_verdict::abort : progress_verdict::proceed;
}

} // namespace mailbox
