#include "skype/app/ChatIndex.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "runtime/time_span.h"
#include "skype/IChat.h"
#include "skype/IChatMessage.h"
#include "skype/ISkype.h"
#include "skype/app/ChatSegments.h"
#include "skype/app/LoggedCall.h"
#include "skype/app/QualifyingMessages.h"
#include "skype/app/UniqueTimeKey.h"
#include "ui/indicator/TrayIndicator.h"

#include <string>

namespace skype {

namespace {

// More old chats than this in a row end the indexing of a client: the rest is older still.
constexpr int32_t maxOldChatsInRow = 20;
// A chat whose messages go on longer than this after its creation is exported in segments.
constexpr runtime::time_span longChatAge(86400, 0);

} // namespace

void ChatIndex::build(const std::vector<std::shared_ptr<ISkype>>& instances, const runtime::time& bookmark,
                      const WorkerPacing& pacing) {
    runtime::logInfo("SkypeApi::buildChatIndexes() bookmark: %s, starting...",
                     bookmark.format(runtime::time::standardForm).c_str());
    auto& tray = ui::TrayIndicator::instance();
    tray.beginSaving();
    callLoggingErrors("SkypeApi::doBuildChatIndexes", [&] {
        for (const auto& skype : instances)
            if (!indexInstance(skype, bookmark, pacing))
                break;
        runtime::logInfo("SkypeApi::buildChatIndexes() indexed chats: %d, finished", count());
    });
    tray.endSaving();
}

void ChatIndex::add(const runtime::time& time, ChatIndexEntry entry) {
    insertAtUniqueTime(entries_, time, std::move(entry));
}

bool ChatIndex::indexInstance(const std::shared_ptr<ISkype>& skype, const runtime::time& bookmark,
                              const WorkerPacing& pacing) {
    const auto chats = skype->chats();
    const int32_t count = chats.count();
    runtime::logInfo("SkypeApi::buildChatIndexes() instance: %s, chats: %d",
                     skype->currentUserHandle().c_str(), count);
    int32_t oldChatsInRow = 0;
    for (int32_t j = 1; j <= count; ++j) {
        ui::TrayIndicator::instance().setProgressText(
            runtime::formatText("Indexing chat history %d%%", 100 * j / count));
        const auto& chat = chats.item(j);
        const auto time = chatTime(*chat);
        if (time > bookmark) {
            oldChatsInRow = 0;
            indexChat(skype, chat, time, bookmark);
        } else if (!time.isZero() && ++oldChatsInRow > maxOldChatsInRow) {
            return true;
        }
        if (pacing.stopRequested()) {
            runtime::logWarning("SkypeApi::buildChatIndexes() terminated");
            return false;
        }
        pacing.pause();
    }
    return true;
}

void ChatIndex::indexChat(const std::shared_ptr<ISkype>& skype, const std::shared_ptr<IChat>& chat,
                          const runtime::time& time, const runtime::time& bookmark) {
    const auto created = runtime::time::fromComDate(chat->timestamp());
    if (created.add(longChatAge) < time) {
        runtime::logInfo("SkypeApi::buildChatIndexes() long chat detected: %s", chat->name().c_str());
        indexSegments(skype, chat, bookmark);
        return;
    }
    add(time, {skype, chat, {}});
}

void ChatIndex::indexSegments(const std::shared_ptr<ISkype>& skype, const std::shared_ptr<IChat>& chat,
                              const runtime::time& bookmark) {
    std::map<runtime::time, int32_t> messageIds;
    for (const auto& [time, message] : qualifyingMessages(*chat))
        messageIds.emplace(time, message->id());
    for (auto& segment : splitIntoSegments(messageIds)) {
        runtime::logInfo("timestamp: %s, messages: %d",
                         segment.time.format(runtime::time::standardForm).c_str(),
                         static_cast<int32_t>(segment.messageIds.size()));
        if (segment.time > bookmark)
            add(segment.time, {skype, chat, std::move(segment.messageIds)});
    }
}

} // namespace skype
