#include "plugin/SkypeEventSink.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "skype/ChatMessageConversion.h"
#include "skype/IChat.h"
#include "skype/IChatMessage.h"
#include "skype/ICommand.h"
#include "skype/IPluginMenuItem.h"
#include "skype/ISkype.h"
#include "skype/ISkypeEventsImpl.h"
#include "skype/IUser.h"
#include "skype/SkypeEnumerations.h"
#include "skype/SkypeProperties.h"

#include <charconv>
#include <exception>
#include <optional>
#include <sstream>

namespace skype {

namespace {

[[nodiscard]] int32_t numberOf(const std::string& text) {
    int32_t value = 0;
    const auto end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        throw runtime::pruntime_error(runtime::formatText("not a number: '%s'", text.c_str()));
    return value;
}

struct CallStatusLine {
    std::string callId;
    CallStatus status;
};

// "CALL <id> STATUS <status>", or nothing when the line is another one.
[[nodiscard]] std::optional<CallStatusLine> callStatusOf(const std::string& line) {
    std::istringstream words(line);
    std::string object, id, property, status;
    words >> object >> id >> property >> status;
    if (object != "CALL" || property != "STATUS" || id.empty())
        return std::nullopt;
    return CallStatusLine{id, callStatusFromText(status)};
}

// Statuses after which the call carries no more audio: finished, dropped, or never run.
[[nodiscard]] bool hasEnded(CallStatus status) {
    switch (status) {
    case CallStatus::Finished:
    case CallStatus::Failed:
    case CallStatus::Missed:
    case CallStatus::Refused:
    case CallStatus::Busy:
    case CallStatus::Cancelled:
        return true;
    default:
        return false;
    }
}

} // namespace

SkypeEventSink::SkypeEventSink(const SkypeEventSinkContext& context, SkypeProperties& settings)
    : SkypeEventSinkBase(context, settings) {}

SkypeEventSinkFactory SkypeEventSink::factory(SkypeProperties& settings) {
    return [&settings](const SkypeEventSinkContext& context) -> std::unique_ptr<ISkype4COMEvents> {
        return std::make_unique<SkypeEventSink>(context, settings);
    };
}

void SkypeEventSink::onAttachmentStatus(AttachStatus status) {
    if (status != AttachStatus::Success)
        return;
    try {
        const auto skypeId = skype_->currentUserHandle();
        const auto version = skype_->version();
        runtime::logInfo("Skype ID: %s, Skype version: %s", skypeId.c_str(), version.c_str());
        engine_.onConnected(window_, skypeId);
    } catch (const std::exception& error) {
        runtime::logError("SkypeEventSink::onAttachmentStatus() exception: %s", error.what());
    }
}

void SkypeEventSink::onReply(const std::shared_ptr<ICommand>& command) {
    try {
        handleLine(command->line(), command->commandLine().empty());
    } catch (const std::exception& error) {
        runtime::logError("SkypeEventSink::onReply() exception: %s", error.what());
    } catch (...) {
        runtime::logError("SkypeEventSink::onReply() unknown exception");
    }
}

void SkypeEventSink::handleLine(const std::string& line, bool isNotification) {
    handleCall(line);
    if (!isNotification)
        return;
    std::istringstream words(line);
    std::string first;
    words >> first;
    // An unmatched reply still carries its request id in front.
    if (first.starts_with('#'))
        words >> first;
    std::string name, property, value;
    words >> name >> property >> value;
    if (first == "CHATMESSAGE")
        handleChatMessage(property, value, numberOf(name));
    else if (first == "CHAT")
        handleChat(name, property);
}

void SkypeEventSink::handleCall(const std::string& line) {
    const auto change = callStatusOf(line);
    if (!change || !isRecordingCalls())
        return;
    if (change->status == CallStatus::InProgress)
        callRecorder().OnCallStarted(numberOf(change->callId));
    else if (hasEnded(change->status))
        callRecorder().OnCallFinished(numberOf(change->callId));
}

bool SkypeEventSink::isRecordingCalls() {
    return settings_.isRecordToServer() || settings_.isRecordLocally() ||
           settings_.getMailServer().provider == core::MailProvider::Offline;
}

void SkypeEventSink::handleChatMessage(const std::string& property, const std::string& value, int32_t id) {
    if (property != "STATUS")
        return;
    if (value == "SENT")
        onMessageStatus(skype_->message(id), MessageStatus::Sent);
    else if (value == "SENDING")
        onMessageStatus(skype_->message(id), MessageStatus::Sending);
    else if (value == "READ")
        onMessageStatus(skype_->message(id), MessageStatus::Read);
}

void SkypeEventSink::handleChat(const std::string& name, const std::string& event) {
    if (event == "OPENED")
        engine_.onChatOpened(window_, name);
    else if (event == "CLOSED")
        flushKnownChats(true);
}

void SkypeEventSink::onMessageStatus(const std::shared_ptr<IChatMessage>& message, MessageStatus status) {
    try {
        const auto type = message->type();
        runtime::logDebug("SkypeEventSink::onMessageStatus() type: %d, status: %d", static_cast<int>(type),
                          static_cast<int>(status));
        if (type != MessageType::Said && type != MessageType::Emoted)
            return;
        if (!isNewMessage(message->id())) {
            runtime::logWarning("SkypeEventSink::onMessageStatus() duplicated message, id: %d",
                                message->id());
            return;
        }
        runtime::logDebug("SkypeEventSink::onMessageStatus() handle new message, id: %d", message->id());
        handleMessage(*message);
    } catch (const std::exception& error) {
        runtime::logError("SkypeEventSink::onMessageStatus() exception: %s", error.what());
    } catch (...) {
        runtime::logError("SkypeEventSink::onMessageStatus() unknown exception");
    }
}

void SkypeEventSink::handleMessage(const IChatMessage& message) {
    const auto record = messageFrom(message, *skype_);
    if (!record)
        return;
    engine_.onChatActivity(window_, record);
    // Messages of the same second stay apart and in order by their ids.
    record->time = runtime::time(record->time.seconds(), static_cast<uint32_t>(message.id() % 1000));
    const bool offline = settings_.getMailServer().provider == core::MailProvider::Offline;
    if (settings_.isRecordToServerOption() && !offline)
        addToKnownChat(message, record);
    else
        settings_.setBookmark(record->time);
}

void SkypeEventSink::addToKnownChat(const IChatMessage& message, const core::MessagePtr& record) {
    const auto chat = addMessageToKnownChat(message.chatName(), record);
    chat->setTimestamp(record->time);
    const auto skypeChat = message.chat();
    chat->setFlagged(skypeChat->bookmarked() != 0);
    if (auto topic = skypeChat->topic(); !topic.empty())
        chat->setTopic(std::move(topic));
    chat->setParticipants(participantsOf(*skypeChat, *skype_));
    engine_.onChatUpdate(window_, chat, false);
}

void SkypeEventSink::onMenuItemClicked(const std::shared_ptr<IPluginMenuItem>& item,
                                       const CCollection<IUser>& users, MenuContext /*context*/,
                                       const std::string& contextId) {
    // Handed over unforced: a forced chat would be stored before the user's notes, star and label are known.
    flushKnownChats(false);
    const std::string userHandle = users.count() > 0 ? users.item(1)->handle() : std::string();
    engine_.onMenuItemClicked(window_, item->id(), userHandle, copyOfKnownChat(contextId));
}

} // namespace skype
