#include "core/ChatSync.h"

#include "core/CoreFsm.h"
#include "core/History.h"
#include "core/OnTrack.h"
#include "core/Properties.h"
#include "core/Server.h"
#include "core/SyncChain.h"
#include "runtime/log.h"

namespace core {

void ChatSync::start() {
    core().gui().showProgress(0);
    const runtime::time bookmark = core().properties().getBookmark();
    total_ = core().history().getChatCount(bookmark);
    runtime::logNotice("start chat synchronization: %d chats after %s...", total_,
                       timeText(bookmark).c_str());
    outstanding_ = sendNextChats(bookmark);
    if (outstanding_ != 0)
        return;
    finish();
    // The calls check may pass through further states, which ends this one: touch nothing of it after.
    CoreContext& context = core();
    if (SyncChain(context).calls())
        return;
    startBackSync();
    context.machine().changeState(OnTrack::stateId);
}

bool ChatSync::chatSaved(SaveChatAckEvent&) {
    ++saved_;
    --outstanding_;
    advanceBookmark(batchTime_);
    progress_.report(core().gui(), SyncProgress::share(saved_, total_, 100));
    if (outstanding_ > 0)
        return true;
    runtime::logInfo("chats saved");
    outstanding_ = sendNextChats(batchTime_);
    if (outstanding_ > 0)
        return true;
    finish();
    return false;
}

int32_t ChatSync::sendNextChats(const runtime::time& from) {
    const ChatList chats = core().history().getChats(from, 1);
    if (chats.empty())
        return 0;
    batchTime_ = chats.front()->timestamp();
    for (const ChatPtr& chat : chats)
        chat->setNetworkKey(core().networkKey());
    runtime::logInfo("saving chats, count: %d, from: %s, to: %s...", static_cast<int>(chats.size()),
                     timeText(chats.front()->timestamp()).c_str(),
                     timeText(chats.back()->timestamp()).c_str());
    core().server().saveChats(chats);
    return static_cast<int32_t>(chats.size());
}

void ChatSync::finish() {
    core().history().reset();
    progress_.report(core().gui(), 100);
    runtime::logNotice("chat history synchronization done");
}

} // namespace core
