#pragma once

#include "plugin/SkypeEventSinkBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace skype {

class IChatMessage;

// The notification sink of one attached client: turns attach statuses, chat message and chat window
// notifications and menu clicks into the engine's events, gathering live messages into chats, and hands
// calls starting and finishing to the call recorder.
class SkypeEventSink : public SkypeEventSinkBase {
public:
    SkypeEventSink(const SkypeEventSinkContext& context, SkypeProperties& settings);

    // The factory the engine builds sinks with, all reading the same settings.
    [[nodiscard]] static SkypeEventSinkFactory factory(SkypeProperties& settings);

    void onAttachmentStatus(AttachStatus status) override;
    void onReply(const std::shared_ptr<ICommand>& command) override;
    void onMenuItemClicked(const std::shared_ptr<IPluginMenuItem>& item, const CCollection<IUser>& users,
                           MenuContext context, const std::string& contextId) override;

private:
    void handleLine(const std::string& line, bool isNotification);
    void handleCall(const std::string& line);
    [[nodiscard]] bool isRecordingCalls();
    void handleChatMessage(const std::string& property, const std::string& value, int32_t id);
    void handleChat(const std::string& name, const std::string& event);
    void onMessageStatus(const std::shared_ptr<IChatMessage>& message, MessageStatus status);
    void handleMessage(const IChatMessage& message);
    void addToKnownChat(const IChatMessage& message, const core::MessagePtr& record);
};

} // namespace skype
