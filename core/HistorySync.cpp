#include "core/HistorySync.h"

#include "core/Gui.h"
#include "core/History.h"
#include "core/Properties.h"
#include "core/Server.h"
#include "runtime/log.h"

namespace core {

void HistorySync::start() {
    core().gui().showProgress(50);
    const runtime::time bookmark = core().properties().getBookmark();
    total_ = core().history().getMessageCount(bookmark);
    runtime::logNotice("start history synchronization: %d messages after %s...", total_,
                       timeText(bookmark).c_str());
    if (sendNextBatch(bookmark) == 0)
        runtime::logError("false synchronization start");
}

bool HistorySync::messageSaved(SaveMessageAckEvent& event) {
    const runtime::time saved = event.message->time;
    ++saved_;
    advanceBookmark(saved);
    progress_.report(core().gui(), total_ == 0 ? 0 : SyncProgress::share(saved_, total_, 50) + 50);
    awaited_.erase(saved);
    if (!awaited_.empty())
        return true;
    runtime::logInfo("messages saved");
    if (sendNextBatch(saved) != 0)
        return true;
    core().history().reset();
    progress_.report(core().gui(), 100);
    runtime::logNotice("history synchronization done");
    runtime::logNotice("waiting for new messages...");
    return false;
}

size_t HistorySync::sendNextBatch(runtime::time from) {
    History& history = core().history();
    MessageList batch;
    while (awaited_.size() < batchMessages) {
        const MessagePtr next = history.getNextMessage(from);
        if (!next)
            break;
        from = next->time;
        awaited_.insert(from);
        batch.push_back(storableMessage(next));
    }
    if (!batch.empty()) {
        runtime::logInfo("saving messages, count: %d, from: %s, to: %s...", static_cast<int>(batch.size()),
                         timeText(batch.front()->time).c_str(), timeText(batch.back()->time).c_str());
        core().server().saveMessages(batch, true);
    }
    return awaited_.size();
}

} // namespace core
