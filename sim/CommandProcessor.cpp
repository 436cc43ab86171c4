#include "sim/CommandProcessor.h"

#include "runtime/pruntime_error.h"
#include "sim/MenuItemParser.h"
#include "sim/Notifications.h"
#include "sim/SkypeErrors.h"
#include "sim/TextWords.h"

#include <algorithm>
#include <chrono>

namespace sim {
namespace {

int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void addPoster(Chat& chat, const std::string& handle) {
    if (std::find(chat.posters.begin(), chat.posters.end(), handle) == chat.posters.end())
        chat.posters.push_back(handle);
}

} // namespace

CommandProcessor::CommandProcessor(SkypeState& state, CallDevicesListener* listener, Clock clock)
    : state_(state), reader_(state), listener_(listener), clock_(clock ? std::move(clock) : systemSeconds) {}

std::vector<std::string> CommandProcessor::process(std::string_view line) {
    std::string_view command = line;
    std::string requestId;
    if (!line.empty() && line.front() == '#') {
        const auto [id, rest] = splitFirstWord(line);
        requestId = std::string(id) + " ";
        command = rest;
    }
    Outcome outcome = execute(command);
    std::vector<std::string> lines{requestId + outcome.reply};
    for (auto& notification : outcome.notifications)
        lines.push_back(std::move(notification));
    return lines;
}

CommandProcessor::Outcome CommandProcessor::execute(std::string_view command) {
    const auto [verb, rest] = splitFirstWord(command);
    const std::string word = toUpper(verb);
    if (word.empty())
        return {std::string(errors::generalSyntax), {}};
    if (word == "GET")
        return {reader_.get(rest), {}};
    if (word == "SEARCH")
        return search(rest);
    if (word == "CHAT")
        return chat(rest);
    if (word == "CHATMESSAGE")
        return sendChatMessage(rest);
    if (word == "CREATE")
        return create(rest);
    if (word == "ALTER")
        return alter(command, rest);
    if (word == "PROTOCOL")
        return protocol(rest);
    return {std::string(errors::unknownCommand), {}};
}

CommandProcessor::Outcome CommandProcessor::search(std::string_view what) const {
    const auto [object, kind] = splitFirstWord(what);
    const std::string target = toUpper(object);
    if (target == "CHATS") {
        std::vector<std::string> names;
        for (const auto& chat : state_.chats())
            names.push_back(chat.name);
        return {"CHATS " + joinWords(state_.listed(std::move(names)), ", "), {}};
    }
    const std::string groupKind = toUpper(kind);
    if (target == "GROUPS" && (groupKind.empty() || groupKind == "ALL" || groupKind == "CUSTOM")) {
        std::vector<std::string> ids;
        for (const auto& group : state_.groups())
            if (groupKind != "CUSTOM" || group.type == GroupType::CustomGroup)
                ids.push_back(group.id);
        return {"GROUPS " + joinWords(ids, ", "), {}};
    }
    return {std::string(errors::searchUnknownWhat), {}};
}

CommandProcessor::Outcome CommandProcessor::chat(std::string_view rest) {
    const auto [action, users] = splitFirstWord(rest);
    if (equalsIgnoringCase(action, "CREATE"))
        return createChat(users);
    return {std::string(errors::unknownCommand), {}};
}

CommandProcessor::Outcome CommandProcessor::createChat(std::string_view users) {
    const std::vector<std::string> handles = splitWords(users, ',');
    if (handles.size() == 1)
        if (const Chat* dialog = state_.findDialogWith(handles.front()))
            return {"CHAT " + dialog->name + " STATUS DIALOG", {}};
    Chat chat;
    chat.name = newChatName(handles.empty() ? std::string_view() : handles.front());
    chat.timestamp = clock_();
    chat.members.push_back(state_.currentUserHandle());
    chat.members.insert(chat.members.end(), handles.begin(), handles.end());
    const std::string reply =
        "CHAT " + chat.name + " STATUS " + (handles.size() == 1 ? "DIALOG" : "MULTI_SUBSCRIBED");
    state_.addChat(std::move(chat));
    return {reply, {}};
}

CommandProcessor::Outcome CommandProcessor::sendChatMessage(std::string_view rest) {
    const auto [name, text] = splitFirstWord(rest);
    Chat* chat = state_.findChat(name);
    if (!chat)
        return {std::string(errors::invalidChatName), {}};
    if (text.empty())
        return {std::string(errors::emptyMessage), {}};
    // Skype keeps an emote's text without its "/me " command.
    constexpr std::string_view emote = "/me ";
    const bool emoted = text.starts_with(emote);
    const User* me = state_.findUser(state_.currentUserHandle());
    ChatMessage message{.id = state_.nextMessageId(),
                        .chatName = chat->name,
                        .fromHandle = state_.currentUserHandle(),
                        .fromDisplayName = me ? me->fullName : std::string(),
                        .body = std::string(emoted ? text.substr(emote.size()) : text),
                        .timestamp = clock_(),
                        .status = MessageStatus::Sent,
                        .type = emoted ? MessageType::Emoted : MessageType::Said};
    const int32_t id = message.id;
    addPoster(*chat, message.fromHandle);
    state_.addMessage(std::move(message));
    return {chatMessageStatusNotification(id, MessageStatus::Sending),
            {chatMessageStatusNotification(id, MessageStatus::Sent)}};
}

CommandProcessor::Outcome CommandProcessor::create(std::string_view what) {
    const auto [object, definition] = splitFirstWord(what);
    if (!equalsIgnoringCase(object, "MENU_ITEM"))
        return {std::string(errors::createInvalidWhat), {}};
    auto item = parseMenuItem(definition);
    if (!item)
        return {std::string(errors::invalidMenuItem), {}};
    const std::string reply = "MENU_ITEM " + item->id + " CREATED";
    if (!state_.addMenuItem(std::move(*item)))
        return {std::string(errors::menuItemExists), {}};
    return {reply, {}};
}

CommandProcessor::Outcome CommandProcessor::alter(std::string_view command, std::string_view what) {
    const auto [object, rest] = splitFirstWord(what);
    if (equalsIgnoringCase(object, "CALL"))
        return alterCall(command, rest);
    return {std::string(errors::alterInvalidWhat), {}};
}

// Skype confirms an ALTER by echoing the command.
CommandProcessor::Outcome CommandProcessor::alterCall(std::string_view command, std::string_view rest) {
    const auto [idText, change] = splitFirstWord(rest);
    const auto id = parseInt32(idText);
    if (!id)
        return {std::string(errors::invalidCallId), {}};
    Call* call = state_.findCall(*id);
    if (!call)
        return {std::string(errors::unknownCall), {}};
    const auto [action, deviceText] = splitFirstWord(change);
    const std::string actionWord = toUpper(action);
    if (actionWord != "SET_CAPTURE_MIC" && actionWord != "SET_OUTPUT")
        return {std::string(errors::alterCallInvalidAction), {}};
    auto devices = DeviceList::parse(deviceText);
    if (!devices)
        return {std::string(errors::alterCallInvalidDevice), {}};
    const bool capture = actionWord == "SET_CAPTURE_MIC";
    (capture ? call->captureMic : call->output) = *devices;
    state_.recordDeviceChange(
        {*id, capture ? "CAPTURE_MIC" : "OUTPUT", std::move(*devices), std::chrono::steady_clock::now()});
    if (listener_)
        listener_->onCallDevicesChanged(*call);
    return {std::string(command), {}};
}

CommandProcessor::Outcome CommandProcessor::protocol(std::string_view version) {
    const auto requested = parseInt32(trimSpaces(version));
    if (!requested || *requested < 1)
        return {std::string(errors::generalSyntax), {}};
    return {"PROTOCOL " + std::to_string(std::min(*requested, maxProtocol)), {}};
}

std::string CommandProcessor::newChatName(std::string_view partner) {
    std::string name;
    do {
        name = "#" + state_.currentUserHandle() + "/$" + std::string(partner) + ";" +
               runtime::formatText("%016llx",
                                   static_cast<unsigned long long>(0x5eed000000000000ULL + ++chatCounter_));
    } while (state_.findChat(name));
    return name;
}

} // namespace sim
