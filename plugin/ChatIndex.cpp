#include "plugin/ChatIndex.h"

#include "core/TrayIndicator.h"
#include "plugin/ChatSegments.h"
#include "plugin/LoggedCall.h"
#include "plugin/QualifyingMessages.h"
#include "plugin/UniqueTimeKey.h"
#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "runtime/time.h"
#include "runtime/time_span.h"
#include "skype/IChat.h"
#include "skype/IChatMessage.h"
#include "skype/ISkype.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace skype {

namespace {

// More old chats than this in a row end the indexing of a client: the rest is older still.
constexpr int32_t maxOldChatsInRow = 20;
// A chat whose messages go on longer than this after its creation is exported in segments.
constexpr runtime::time_span longChatAge(86400, 0);

// The chats by their newest message id, newest first, so that old chats come after every newer one
// whichever order the client lists them in. Listing ends at a stop request or at the first failure, which
// is kept for the caller: what was listed before it still counts.
[[nodiscard]] std::vector<ListedChat>
byNewestMessage(const CCollection<IChat>& chats, const WorkerPacing& pacing, std::exception_ptr& failure) {
    std::vector<ListedChat> listed;
    try {
        for (const auto& chat : chats) {
            if (pacing.stopRequested())
                break;
            auto messages = chat->messages();
            const int32_t newest = newestMessageId(messages);
            listed.push_back({chat, std::move(messages), newest});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    std::stable_sort(listed.begin(), listed.end(), [](const ListedChat& a, const ListedChat& b) {
        return a.newestMessageId > b.newestMessageId;
    });
    return listed;
}

} // namespace

void ChatIndex::build(const std::vector<std::shared_ptr<ISkype>>& instances, const runtime::time& bookmark,
                      const WorkerPacing& pacing) {
    runtime::logInfo("SkypeApi::buildChatIndexes() bookmark: %s, starting...",
                     bookmark.format(runtime::time::standardForm).c_str());
    auto& tray = core::TrayIndicator::instance();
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
    std::exception_ptr failure;
    const auto listed = byNewestMessage(chats, pacing, failure);
    const bool goOn = indexListed(skype, listed, count, bookmark, pacing);
    if (failure)
        std::rethrow_exception(failure);
    return goOn;
}

bool ChatIndex::indexListed(const std::shared_ptr<ISkype>& skype, const std::vector<ListedChat>& listed,
                            int32_t count, const runtime::time& bookmark, const WorkerPacing& pacing) {
    int32_t oldChatsInRow = 0;
    int32_t indexed = 0;
    for (const ListedChat& entry : listed) {
        if (stopped(pacing))
            return false;
        core::TrayIndicator::instance().setProgressText(
            runtime::formatText("Indexing chat history %d%%", 100 * ++indexed / count));
        try {
            const auto newest = newestQualifying(entry.messages);
            const auto time = newest ? newest->time : runtime::time();
            if (time > bookmark) {
                oldChatsInRow = 0;
                indexChat(skype, entry.chat, *newest, bookmark);
            } else if (!time.isZero() && ++oldChatsInRow > maxOldChatsInRow) {
                return true;
            }
        } catch (const runtime::time_range_error& error) {
            // One message dated beyond any date must not keep every other chat from the mailbox.
            runtime::logError("SkypeApi::buildChatIndexes() chat skipped: %s, %s", entry.chat->name().c_str(),
                              error.what());
        }
        pacing.pause();
    }
    return !stopped(pacing);
}

bool ChatIndex::stopped(const WorkerPacing& pacing) {
    if (!pacing.stopRequested())
        return false;
    runtime::logWarning("SkypeApi::buildChatIndexes() terminated");
    return true;
}

void ChatIndex::indexChat(const std::shared_ptr<ISkype>& skype, const std::shared_ptr<IChat>& chat,
                          const QualifyingMessage& newest, const runtime::time& bookmark) {
    const auto created = runtime::time::fromComDate(chat->timestamp());
    if (created.add(longChatAge) < newest.time) {
        runtime::logInfo("SkypeApi::buildChatIndexes() long chat detected: %s", chat->name().c_str());
        indexSegments(skype, chat, newest, bookmark);
        return;
    }
    add(newest.time, {skype, chat, {}, newest});
}

void ChatIndex::indexSegments(const std::shared_ptr<ISkype>& skype, const std::shared_ptr<IChat>& chat,
                              const QualifyingMessage& newest, const runtime::time& bookmark) {
    const auto qualifying = qualifyingMessages(*chat, newest);
    std::map<runtime::time, int32_t> messageIds;
    std::map<int32_t, const QualifyingMessage*> byId;
    for (const auto& [time, message] : qualifying) {
        messageIds.emplace(time, message.message->id());
        byId.emplace(message.message->id(), &message);
    }
    for (const auto& segment : splitIntoSegments(messageIds)) {
        runtime::logInfo("timestamp: %s, messages: %d",
                         segment.time.format(runtime::time::standardForm).c_str(),
                         static_cast<int32_t>(segment.messageIds.size()));
        if (segment.time <= bookmark)
            continue;
        std::vector<QualifyingMessage> messages;
        for (const int32_t id : segment.messageIds)
            messages.push_back(*byId.at(id));
        add(segment.time, {skype, chat, std::move(messages), std::nullopt});
    }
}

} // namespace skype
